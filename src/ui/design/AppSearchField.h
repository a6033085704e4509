#pragma once

#include <QWidget>

class LayoutMetricsSource;
class QLineEdit;
class QToolButton;
class SymbolIcon;

// A rounded search field: magnifying glass, a plain single-line field and, while the text is not empty
// (a blank counts), a clear button "清除搜索". Editing only changes the text; nothing fires on Return.
class AppSearchField final : public QWidget
{
    Q_OBJECT

public:
    AppSearchField(const LayoutMetricsSource &metrics, const QString &placeholder, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    void setPlaceholder(const QString &placeholder);
    QLineEdit *lineEdit() const { return m_edit; }

Q_SIGNALS:
    void textChanged(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void applyStyle();
    void textEdited(const QString &text);

    const LayoutMetricsSource &m_metrics;
    SymbolIcon *m_symbol;
    QLineEdit *m_edit;
    QToolButton *m_clear;
};
