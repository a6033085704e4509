#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>

// One read at a time of a file that may stop answering, such as one on a mount whose server went away:
// while a read of it has not returned no other starts, so however many parts of the program look at the
// file, it never holds more than one thread, and the threads that filing, merging and indexing need stay free.
class FileLane
{
public:
    // The lane of one file, taken for as long as any copy of the holding pointer lives; the last copy may go
    // on any thread.
    class Pass
    {
    public:
        ~Pass();
        Pass(const Pass &) = delete;
        Pass &operator=(const Pass &) = delete;

        const QString &path() const { return m_path; }

    private:
        friend class FileLane;
        explicit Pass(QString path) : m_path(std::move(path)) {}

        QString m_path;
    };
    using Held = std::shared_ptr<const Pass>;

    // The file's lane, or nothing while a read of it has not returned. An empty path names no file, and its
    // lane is always free. Any thread.
    static Held tryTake(const QString &path);
    // Waits, holding no thread, until the file's lane is free, then takes it. Main thread.
    static QCoro::Task<Held> take(QString path);
    // Whether no read of the file is under way. Any thread.
    static bool isFree(const QString &path);
    // The pass of the read of the file under way, if any, neither taken nor held. Any thread.
    static std::weak_ptr<const Pass> holder(const QString &path);
    // Waits, holding no thread and taking nothing, until no read of the file is under way; another may have
    // started by the time the waiter looks. Main thread.
    static QCoro::Task<> untilFree(QString path);
};
