#pragma once

#include "ScreenshotRegistry.h"

#include "ui/common/UiStoreFixture.h"
#include "ui/design/Appearance.h"
#include "ui/design/ResponsiveLayoutMetrics.h"

#include <QSize>

#include <functional>

class QWidget;

// One window size per breakpoint: the narrowest window the root allows, then one inside each wider
// breakpoint.
struct ShotWindow {
    Breakpoint breakpoint;
    QSize size;
};

inline constexpr ShotWindow shotWindows[] = {
    {Breakpoint::compact, {1080, 720}},
    {Breakpoint::standard, {1400, 900}},
    {Breakpoint::wide, {1800, 1100}},
    {Breakpoint::expansive, {2400, 1400}},
};

// Builds the entry's widget from a fresh fixture store for the window and appearance, lets it settle at
// its frame's size, hands it to `use`, and deletes it again.
void renderShot(const ScreenshotEntry &entry, const ShotWindow &window, Appearance appearance,
                const std::function<void(QWidget &)> &use,
                UiStoreFixture::CaseNumbers caseNumbers = UiStoreFixture::CaseNumbers::usual);
