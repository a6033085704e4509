#pragma once

#include "ui/inbox/DeliveryDetailSectionBody.h"
#include "ui/inbox/MessageSectionContent.h"

#include <optional>

// The parsed message fields, and the original delivery link: a disclosure to read its full text and an
// opener offered only when the court link policy trusts the link.
class ParsingSection final : public DeliveryDetailSectionBody
{
public:
    using DeliveryDetailSectionBody::DeliveryDetailSectionBody;

    void present();

private:
    struct Shown {
        QList<ParsingLine> lines {};
        std::optional<QString> link {};
        bool expanded = false;

        bool operator==(const Shown &) const = default;
    };

    QWidget *linkBlock(const QString &link, bool expanded);

    std::optional<Shown> m_shown;
};
