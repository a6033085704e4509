#pragma once

#include "ui/design/AppSection.h"

#include <QWidget>

class LayoutMetricsSource;

// Stands in for a section whose screen is not part of this build yet.
class SectionPlaceholder final : public QWidget
{
    Q_OBJECT

public:
    SectionPlaceholder(const LayoutMetricsSource &metrics, AppSection section, QWidget *parent = nullptr);
};
