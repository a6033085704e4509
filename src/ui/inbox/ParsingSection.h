#pragma once

#include "ui/inbox/MessageSectionContent.h"

#include <QWidget>

#include <optional>

class DeliveryDetailView;
class QVBoxLayout;

// The parsed message fields, and the original delivery link: a disclosure to read its full text and an
// opener offered only when the court link policy trusts the link.
class ParsingSection final : public QWidget
{
    Q_OBJECT

public:
    explicit ParsingSection(DeliveryDetailView &view, QWidget *parent = nullptr);

    void present();

private:
    struct Shown {
        QList<ParsingLine> lines {};
        std::optional<QString> link {};
        bool expanded = false;

        bool operator==(const Shown &) const = default;
    };

    QWidget *linkBlock(const QString &link, bool expanded);

    DeliveryDetailView &m_view;
    QVBoxLayout *m_layout;
    std::optional<Shown> m_shown;
};
