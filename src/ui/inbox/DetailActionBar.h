#pragma once

#include "ui/inbox/DetailActionBarRules.h"
#include "ui/review/FolderChoicePanel.h"

#include <QWidget>

#include <optional>
#include <tuple>

class AppButton;
class AppLabel;
class DeliveryDetailView;
class DetailActions;

// The bottom row of the delivery detail: the outcome line of the last action (or the hint of a message
// left aside) and the buttons that fit the task's state. It redraws whenever the view does.
//
// `install()` puts a bar into a detail view and also gives the view its party-match sheet and its
// re-authorisation prompt; the view owns the bar from then on.
class DetailActionBar final : public QWidget
{
    Q_OBJECT

public:
    DetailActionBar(DeliveryDetailView &view, FolderChooser chooseFolder = chooseFolderWithPanel,
                    QWidget *parent = nullptr);

    static DetailActionBar *install(DeliveryDetailView &view, FolderChooser chooseFolder = chooseFolderWithPanel);

    DetailActions &actions() const { return *m_actions; }
    const DetailActionBarRules::Content &content() const { return m_content; }
    // The button of an action, while the bar shows one.
    AppButton *button(DetailActionBarRules::Action action) const;

    // ASCII object names of the buttons, for tests: "detailAction-" and the action.
    static QString objectName(DetailActionBarRules::Action action);

    // As narrow as its widest button: the bar wraps its buttons rather than widen the pane.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void present();
    void rebuildItems();
    void applyMetrics();
    // Places the message and the buttons for the bar's width: all in one row when they fit; else the
    // message on its own line above, the buttons without their design minimum widths, and as many
    // rows of buttons as the width needs.
    void arrange();

    DeliveryDetailView &m_view;
    DetailActions *m_actions;
    DetailActionBarRules::Content m_content;
    bool m_hasContent = false;
    AppLabel *m_message;
    QList<QWidget *> m_items;
    // What `arrange()` built last: the message beside the buttons, the buttons at their design minimum
    // widths, and the number of buttons per row.
    std::optional<std::tuple<bool, bool, QList<int>>> m_arrangement;
};
