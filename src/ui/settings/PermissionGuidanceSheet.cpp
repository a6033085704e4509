#include "PermissionGuidanceSheet.h"

#include <QLabel>
#include <QVBoxLayout>

PermissionGuidanceSheet::PermissionGuidanceSheet(DataConnectionGuidance guidance, SystemSettingsNavigator navigator,
                                                 QWidget *parent)
    : QDialog(parent), m_guidance(guidance), m_navigator(std::move(navigator))
{
    setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(this);
    m_failureNote = new QLabel(this);
    m_failureNote->setVisible(false);
    layout->addWidget(m_failureNote);
}

void PermissionGuidanceSheet::openSystemSettings()
{
    m_navigationFailed = !m_navigator.open(m_guidance);
    m_failureNote->setVisible(m_navigationFailed);
}
