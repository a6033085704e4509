#pragma once

#include "ui/inbox/DeliveryDetailSectionBody.h"
#include "ui/inbox/MessageSectionContent.h"

#include <optional>

// The full message: the joined-parts line, the message box, or why it cannot be shown with a reload,
// or the loading row; then the fixed note on how the text is read.
class MessageContentSection final : public DeliveryDetailSectionBody
{
public:
    using DeliveryDetailSectionBody::DeliveryDetailSectionBody;

    void present();

private:
    std::optional<MessageBodyContent> m_shown;
};
