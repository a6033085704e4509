#include "SettingsWriter.h"

#include "platform/core/ConcurrentRun.h"

#include <QSettings>
#include <QThreadPool>

namespace {

QThreadPool *writerPool()
{
    // Never freed, as the program's other shared pool: the end of a launch waits for its work (PoolWork).
    static QThreadPool *const pool = [] {
        auto *made = new QThreadPool;
        made->setMaxThreadCount(1);
        return made;
    }();
    return pool;
}

} // namespace

QCoro::Task<> SettingsWriter::write(const QSettings &settings, std::function<void(QSettings &)> change)
{
    return runOnPool(writerPool(), [fileName = settings.fileName(), format = settings.format(),
                                    change = std::move(change)] {
        QSettings file(fileName, format);
        change(file);
        file.sync();
    });
}
