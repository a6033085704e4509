#include "QpdfPageMerger.h"

#include "platform/files/PosixFiles.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <exception>
#include <map>
#include <set>
#include <vector>

namespace {
struct OutputTooLarge {};

// qpdf walks a page tree by recursion, one stack frame per level or more, so a hostile file nesting
// thousands of levels overflows the stack. Real page trees are a handful of levels deep.
constexpr std::size_t maximumPageTreeDepth = 256;

// Whether the page tree under `top`, counted in nodes from `top` down to its deepest leaf, stays within
// the limit and has no loop. Walked without recursion; a node reached again along another way adds its
// known height instead of being walked again. `heights` is shared between walks of one document.
bool pageTreeWithinLimit(QPDFObjectHandle top, std::map<QPDFObjGen, std::size_t> &heights)
{
    struct Level {
        QPDFObjectHandle node;
        std::vector<QPDFObjectHandle> kids;
        std::size_t next = 0;
        std::size_t height = 1;
    };
    const auto kidsOf = [](QPDFObjectHandle node) {
        QPDFObjectHandle kids = node.getKey("/Kids");
        return kids.isArray() ? kids.getArrayAsVector() : std::vector<QPDFObjectHandle>();
    };
    if (!top.isDictionary())
        return true;
    std::set<QPDFObjGen> onPath;
    std::vector<Level> path;
    if (top.isIndirect()) {
        if (heights.contains(top.getObjGen()))
            return heights.at(top.getObjGen()) <= maximumPageTreeDepth;
        onPath.insert(top.getObjGen());
    }
    path.push_back({top, kidsOf(top)});
    while (!path.empty()) {
        Level &level = path.back();
        if (level.next == level.kids.size()) {
            const std::size_t height = level.height;
            if (level.node.isIndirect()) {
                onPath.erase(level.node.getObjGen());
                heights[level.node.getObjGen()] = height;
            }
            path.pop_back();
            if (!path.empty())
                path.back().height = std::max(path.back().height, height + 1);
            continue;
        }
        QPDFObjectHandle kid = level.kids.at(level.next++);
        if (!kid.isDictionary())
            continue;
        if (kid.isIndirect()) {
            if (onPath.contains(kid.getObjGen()))
                return false;
            if (const auto known = heights.find(kid.getObjGen()); known != heights.end()) {
                if (path.size() + known->second > maximumPageTreeDepth)
                    return false;
                level.height = std::max(level.height, known->second + 1);
                continue;
            }
            onPath.insert(kid.getObjGen());
        }
        if (path.size() >= maximumPageTreeDepth)
            return false;
        path.push_back({kid, kidsOf(kid)});
    }
    return true;
}

// The catalog's page tree, and the one above it that qpdf climbs to when the catalog names an inner node.
bool pageTreesWithinLimit(QPDF &document)
{
    std::map<QPDFObjGen, std::size_t> heights;
    QPDFObjectHandle pages = document.getRoot().getKey("/Pages");
    if (!pageTreeWithinLimit(pages, heights))
        return false;
    std::set<QPDFObjGen> climbed;
    while (pages.isDictionary() && pages.hasKey("/Parent")) {
        if (pages.isIndirect() && !climbed.insert(pages.getObjGen()).second)
            return false;
        pages = pages.getKey("/Parent");
    }
    return pageTreeWithinLimit(pages, heights);
}

// qpdf copies a page into the output by recursion too: one stack frame, some 160 bytes, for every
// array, dictionary and stream between the page and each object it reaches for the first time, so a
// chain of tens of thousands of objects, or of nested forms, overflows the stack. On the merge thread's
// PdfPageMerger::threadStackBytes, measured, qpdf's copy first fails past 400 000 levels: the limit keeps
// a sixfold margin and lets every chain through that merged on the default 8 MiB stack. A real page
// reaches a few dozen levels and a few hundred objects.
constexpr std::size_t maximumCopyDepth = 65536;
constexpr std::size_t maximumCopiedObjects = 1000000;

// Whether qpdf can copy the page: walked without recursion in the order qpdf's copy walks it, counting
// the levels qpdf would nest and the objects no earlier page of the same file reached (`reached`, shared
// between the pages of one file as qpdf shares its copies). Like qpdf, the walk goes into no page-tree
// node and into no other page than this one.
bool pageCopyWithinLimits(QPDFObjectHandle page, std::set<QPDFObjGen> &reached)
{
    const auto itemsOf = [](QPDFObjectHandle object) {
        std::vector<QPDFObjectHandle> items;
        if (object.isArray()) {
            items = object.getArrayAsVector();
        } else if (object.isStream()) {
            items.push_back(object.getDict());
        } else if (object.isDictionary()) {
            for (const std::string &key : object.getKeys())
                items.push_back(object.getKey(key));
        }
        return items;
    };
    struct Level {
        std::vector<QPDFObjectHandle> items;
        std::size_t next = 0;
    };
    std::size_t newObjects = 0;
    if (page.isIndirect() && reached.insert(page.getObjGen()).second)
        ++newObjects;
    std::vector<Level> path;
    path.push_back({itemsOf(page)});
    while (!path.empty()) {
        Level &level = path.back();
        if (level.next == level.items.size()) {
            path.pop_back();
            continue;
        }
        QPDFObjectHandle item = level.items.at(level.next++);
        if (!item.isArray() && !item.isDictionary() && !item.isStream())
            continue;
        if (item.isPagesObject())
            continue;
        if (item.isIndirect()) {
            if (!reached.insert(item.getObjGen()).second)
                continue;
            if (++newObjects > maximumCopiedObjects)
                return false;
            if (item.isPageObject())
                continue;
        }
        if (path.size() >= maximumCopyDepth)
            return false;
        path.push_back({itemsOf(item)});
    }
    return true;
}

// The writer's output goes to a file as it is made, counted against a limit.
class LimitedFileOutput final : public Pipeline
{
public:
    LimitedFileOutput(int descriptor, qint64 byteLimit)
        : Pipeline("merged file", nullptr)
        , m_descriptor(descriptor)
        , m_byteLimit(byteLimit)
    {
    }

    // The writer hands over a few bytes at a time: they go to the file in large pieces.
    void write(unsigned char const *data, size_t length) override
    {
        m_written += qint64(length);
        if (m_written > m_byteLimit)
            throw OutputTooLarge();
        m_pending.append(reinterpret_cast<const char *>(data), qsizetype(length));
        if (m_pending.size() >= pieceSize)
            finish();
    }

    void finish() override
    {
        PosixFiles::writeAll(m_descriptor, m_pending);
        m_pending.clear();
    }

private:
    static constexpr qsizetype pieceSize = 1 << 20;
    int m_descriptor;
    qint64 m_byteLimit;
    qint64 m_written = 0;
    QByteArray m_pending;
};
}

QpdfPageMerger::QpdfPageMerger()
{
    m_output.setSuppressWarnings(true);
    m_output.emptyPDF();
}

std::optional<int> QpdfPageMerger::appendPages(const QByteArray &pdf)
{
    try {
        m_sourceBytes.push_back(pdf);
        const QByteArray &bytes = m_sourceBytes.back();
        auto source = std::make_unique<QPDF>();
        source->setSuppressWarnings(true);
        source->processMemoryFile("source", bytes.constData(), size_t(bytes.size()));
        if (!pageTreesWithinLimit(*source))
            return std::nullopt;
        // What the page tree hands down to its pages is walked as part of them, as qpdf copies it.
        source->pushInheritedAttributesToPage();
        QPDFPageDocumentHelper sourcePages(*source);
        std::vector<QPDFPageObjectHelper> pages = sourcePages.getAllPages();
        std::set<QPDFObjGen> reached;
        for (QPDFPageObjectHelper &page : pages) {
            if (!pageCopyWithinLimits(page.getObjectHandle(), reached))
                return std::nullopt;
        }
        QPDFPageDocumentHelper outputPages(m_output);
        int appended = 0;
        for (QPDFPageObjectHelper &page : pages) {
            outputPages.addPage(page, false);
            ++appended;
        }
        m_sources.push_back(std::move(source));
        return appended;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

int QpdfPageMerger::pageCount() const
{
    return int(QPDFPageDocumentHelper(m_output).getAllPages().size());
}

void QpdfPageMerger::setCreatorAndSubject(const QString &creator, const QString &subject)
{
    QPDFObjectHandle information = m_output.makeIndirectObject(QPDFObjectHandle::newDictionary());
    information.replaceKey("/Creator", QPDFObjectHandle::newUnicodeString(creator.toStdString()));
    information.replaceKey("/Subject", QPDFObjectHandle::newUnicodeString(subject.toStdString()));
    m_output.getTrailer().replaceKey("/Info", information);
}

PdfPageMerger::FileWrite QpdfPageMerger::write(int descriptor, qint64 byteLimit)
{
    try {
        LimitedFileOutput output(descriptor, byteLimit);
        QPDFWriter writer(m_output);
        writer.setOutputPipeline(&output);
        writer.setDeterministicID(true);
        writer.write();
        output.finish();
        return PdfPageMerger::FileWrite::written;
    } catch (const OutputTooLarge &) {
        return PdfPageMerger::FileWrite::tooLarge;
    } catch (const std::exception &) {
        return PdfPageMerger::FileWrite::failed;
    }
}
