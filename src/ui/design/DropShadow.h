#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>

class QWidget;

// A soft shadow under a widget's rounded shape, painted on its parent before the widget is drawn, so it
// may extend past the widget's own rectangle without changing its geometry. Lives as the widget's child.
class DropShadow final : public QObject
{
    Q_OBJECT

public:
    struct Style {
        QColor color {};
        qreal opacity = 0;
        qreal cornerRadius = 0;
        qreal blurRadius = 0;
        qreal offsetY = 0;
    };

    DropShadow(QWidget *widget, Style style);
    void setStyle(Style style);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void attachToParent();
    void updateParent();

    QWidget *m_widget;
    QPointer<QWidget> m_parent;
    Style m_style;
};
