#pragma once

#include <QObject>
#include <QString>

class ActivityIndicator;
class AppButton;

// Lets a design button show a small progress indicator in place of its label while its work runs.
class ButtonProgress final : public QObject
{
    Q_OBJECT

public:
    explicit ButtonProgress(AppButton *button);

    // While busy the label and symbol give way to the indicator; otherwise they read `title` and `symbol`.
    void show(bool busy, const QString &title, const QString &symbol);
    bool isBusy() const;

private:
    AppButton *m_button;
    ActivityIndicator *m_indicator;
};
