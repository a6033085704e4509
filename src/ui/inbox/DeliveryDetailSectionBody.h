#pragma once

#include <QWidget>

#include <optional>

class DeliveryDetailView;
class QVBoxLayout;

// What every section of the delivery detail stands on, below its title: a column without margins that
// is built again only when what the section shows has changed. The sections add no signals of their
// own, so only this class carries Q_OBJECT.
class DeliveryDetailSectionBody : public QWidget
{
    Q_OBJECT

public:
    explicit DeliveryDetailSectionBody(DeliveryDetailView &view, QWidget *parent = nullptr);

protected:
    // Keeps `next` as what the column shows and empties the column for it, its rows `spacing` design
    // points apart; false, touching nothing, when the column shows it already.
    template<typename Shown>
    bool beginShowing(std::optional<Shown> &shown, const Shown &next, int spacing)
    {
        if (shown == next)
            return false;
        shown = next;
        emptyColumn(spacing);
        return true;
    }

    // A block for the column: a widget whose own column has no margins and rows `spacing` design points
    // apart.
    struct Block {
        QWidget *widget = nullptr;
        QVBoxLayout *column = nullptr;
    };
    Block newBlock(int spacing) const;

    DeliveryDetailView &m_view;
    QVBoxLayout *m_layout;

private:
    void emptyColumn(int spacing);
};
