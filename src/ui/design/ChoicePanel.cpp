#include "ui/design/ChoicePanel.h"

#include "ui/design/AppPalette.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

namespace {

// The explanation shown over the top of `window` while the desktop's chooser stands before it.
QLabel *messageBand(QWidget *window, const QString &message)
{
    auto *band = new QLabel(message, window);
    band->setObjectName(QStringLiteral("choicePanelMessage"));
    band->setTextFormat(Qt::PlainText);
    band->setWordWrap(true);
    band->setMargin(12);
    band->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; }")
                            .arg(AppPalette::color(AppPalette::surface).name(),
                                 AppPalette::color(AppPalette::textPrimary).name(),
                                 AppPalette::color(AppPalette::border).name()));
    const int width = qMin(window->width() - 48, 560);
    band->setFixedWidth(width);
    band->adjustSize();
    band->move((window->width() - width) / 2, 24);
    band->show();
    band->raise();
    return band;
}

} // namespace

bool isDesktopChoicePanel(const QFileDialog *panel)
{
    // Qt keeps its own widgets off the screen while a desktop chooser stands in for them.
    return panel->isVisible() && panel->testAttribute(Qt::WA_DontShowOnScreen);
}

void openChoicePanel(QFileDialog *panel, const QString &message)
{
    panel->setWindowModality(Qt::WindowModal);
    panel->open();
    if (message.isEmpty())
        return;
    if (isDesktopChoicePanel(panel)) {
        QWidget *parent = panel->parentWidget();
        if (!parent)
            return;
        QLabel *band = messageBand(parent->window(), message);
        QObject::connect(panel, &QDialog::finished, band, &QObject::deleteLater);
        QObject::connect(panel, &QObject::destroyed, band, &QObject::deleteLater);
        return;
    }
    addChoicePanelMessage(panel, message);
}

void addChoicePanelMessage(QFileDialog *panel, const QString &message)
{
    auto *grid = qobject_cast<QGridLayout *>(panel->layout());
    if (!grid)
        return;
    auto *label = new QLabel(message, panel);
    label->setObjectName(QStringLiteral("choicePanelMessage"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
    label->setVisible(true); // the panel may be up already
}
