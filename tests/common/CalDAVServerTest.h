#pragma once

#include "common/CalDAVTestServer.h"
#include "common/FakeAccountPrompt.h"
#include "platform/calendar/InMemoryCredentialStore.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A test run on each kind of CalDAV server: the server started, a prompt that answers with its account,
// and settings of the test's own.
class CalDAVServerTest : public testing::TestWithParam<CalDAVServerKind>
{
protected:
    void SetUp() override
    {
        if (!isInstalled(GetParam()))
            GTEST_SKIP() << nameOf(GetParam()) << " is not installed (scripts/install-deps installs it)";
        server = makeCalDAVTestServer(GetParam());
        ASSERT_EQ(server->start(), QString());
        settings = std::make_shared<QSettings>(settingsFolder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        prompt = std::make_shared<FakeAccountPrompt>(
            CalDAVAccount {.serverURL = server->baseURL(), .userName = server->userName(), .password = server->password()});
    }

    std::unique_ptr<CalDAVTestServer> server;
    QTemporaryDir settingsFolder;
    std::shared_ptr<QSettings> settings;
    std::shared_ptr<InMemoryCredentialStore> credentials = std::make_shared<InMemoryCredentialStore>();
    std::shared_ptr<FakeAccountPrompt> prompt;
};
