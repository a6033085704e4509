#pragma once

#include <QMessageBox>

class QPushButton;

// The confirmation of a destructive or irreversible step: the question as its text, the consequences
// below it, "取消" as the default and the Escape button, and the action drawn as destructive. The action
// runs only when its own button is clicked (or pressed with Space while it has focus): Return always
// answers "取消", even with the action focused. Window-modal over `parent`; call `open()`.
class DestructiveAlert final : public QMessageBox
{
    Q_OBJECT

public:
    DestructiveAlert(const QString &question, const QString &message, const QString &actionTitle,
                     QWidget *parent = nullptr);

    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *actionButton() const { return m_action; }

Q_SIGNALS:
    // The alert closed through its action's button.
    void confirmed();
    // Closed any other way: "取消", Escape, Return or the window's close button.
    void cancelled();

private:
    QPushButton *m_cancel;
    QPushButton *m_action;
};
