#pragma once

#include "ui/inbox/MessageSectionContent.h"

#include <QWidget>

#include <optional>

class DeliveryDetailView;
class QVBoxLayout;

// The full message: the joined-parts line, the message box, or why it cannot be shown with a reload,
// or the loading row; then the fixed note on how the text is read.
class MessageContentSection final : public QWidget
{
    Q_OBJECT

public:
    explicit MessageContentSection(DeliveryDetailView &view, QWidget *parent = nullptr);

    void present();

private:
    DeliveryDetailView &m_view;
    QVBoxLayout *m_layout;
    std::optional<MessageBodyContent> m_shown;
};
