#pragma once

// Which deliveries an inbox page shows; one page per sidebar section of the inbox.
enum class InboxScope { all, downloaded, archived, initiallyIgnored, finallyIgnored };
