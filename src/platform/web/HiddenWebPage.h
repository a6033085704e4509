#pragma once

#include "platform/web/ScriptMessageRelay.h"

#include <QByteArray>
#include <QHash>
#include <QWebEnginePage>

#include <functional>
#include <optional>

class QWebEngineCertificateError;

// A page nobody sees: it navigates only where the rule allows, opens no windows, shows no dialogs,
// picks no files, grants no permissions, accepts no certificate that fails verification (save one
// pinned by a test), and hears script messages only through the relay.
class HiddenWebPage final : public QWebEnginePage
{
    Q_OBJECT

public:
    HiddenWebPage(QWebEngineProfile *profile, std::function<bool(const QUrl &)> allowsNavigation,
                  const ScriptMessageRelay *relay, qsizetype maximumMessageLength,
                  std::optional<QByteArray> pinnedTestCertificateSha256);

    // Relay lines that arrived from the document with this token, refused ones included.
    int receivedLineCount(const QString &document) const { return m_receivedLineCounts.value(document); }

Q_SIGNALS:
    void scriptMessageReceived(const WebScriptMessage &message);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList &oldFiles, const QStringList &acceptedMimeTypes) override;
    void javaScriptAlert(const QUrl &securityOrigin, const QString &message) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &message) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &message, const QString &defaultValue,
                          QString *result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override;

private:
    void decideCertificate(const QWebEngineCertificateError &error) const;
    void refusePermissions();

    std::function<bool(const QUrl &)> m_allowsNavigation;
    const ScriptMessageRelay *m_relay;
    qsizetype m_maximumMessageLength;
    std::optional<QByteArray> m_pinnedTestCertificateSha256;
    QHash<QString, int> m_receivedLineCounts;
};
