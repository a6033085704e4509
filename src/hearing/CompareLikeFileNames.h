#pragma once

#include <QString>

// The order a file browser uses: numbers inside the text compared by value, so 2号 before 10号, ignoring case.
// The application's own zh_CN locale, since the C locale would compare code points only. Negative, zero or
// positive as first sorts before, with or after second.
int compareLikeFileNames(const QString &first, const QString &second);
