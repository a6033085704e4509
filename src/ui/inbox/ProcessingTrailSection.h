#pragma once

#include "model/DeliveryDocument.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class DeliveryDetailView;
class QVBoxLayout;

// The processing trail: the task's accumulated note and its documents with their local paths.
class ProcessingTrailSection final : public QWidget
{
    Q_OBJECT

public:
    explicit ProcessingTrailSection(DeliveryDetailView &view, QWidget *parent = nullptr);

    void present();

private:
    struct Shown {
        QString note {};
        QList<DeliveryDocument> documents {};

        bool operator==(const Shown &) const = default;
    };

    DeliveryDetailView &m_view;
    QVBoxLayout *m_layout;
    std::optional<Shown> m_shown;
};
