// An assistive-technology client on libatspi that reads the named application's windows as a screen
// reader's review mode does: every element's name, role, description, states, place among its siblings,
// relations, text and extents, then its children, with libatspi's cache off so each read is a request.
//  - `free` walks the whole tree again and again, saying "walked <elements>" after each walk, until
//    asked to end (SIGTERM) or its standard input closes.
//  - `stepped` counts every element's children and says "counted <elements>", waits for a line on its
//    standard input, then reads each element's children by the numbers it counted and says "read
//    <elements>"; and again, until its input ends. Whatever changes between the two is what a client
//    meets whose request arrives after the window changed.
// Both wait for the application to appear first; a read that fails (the element is gone) is skipped.
//
// usage: tessarune_test_accessibility_walker <application name> free|stepped

#include <atspi/atspi.h>

#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

volatile std::sig_atomic_t endRequested = 0;

// Deep enough for any window of the program; bounds a tree that a fault made cyclic.
constexpr int deepest = 64;
constexpr int widestRead = 500;

void dropError(GError *&error)
{
    if (error) {
        g_error_free(error);
        error = nullptr;
    }
}

// Every property a reviewing reader asks of one element.
void readElement(AtspiAccessible *element)
{
    GError *error = nullptr;
    g_free(atspi_accessible_get_name(element, &error));
    dropError(error);
    g_free(atspi_accessible_get_role_name(element, &error));
    dropError(error);
    g_free(atspi_accessible_get_description(element, &error));
    dropError(error);
    if (AtspiStateSet *states = atspi_accessible_get_state_set(element))
        g_object_unref(states);
    atspi_accessible_get_index_in_parent(element, &error);
    dropError(error);
    if (AtspiAccessible *parent = atspi_accessible_get_parent(element, &error))
        g_object_unref(parent);
    dropError(error);
    if (GArray *relations = atspi_accessible_get_relation_set(element, &error)) {
        for (guint index = 0; index < relations->len; ++index) {
            AtspiRelation *relation = g_array_index(relations, AtspiRelation *, index);
            for (gint target = 0; target < atspi_relation_get_n_targets(relation); ++target) {
                if (AtspiAccessible *other = atspi_relation_get_target(relation, target)) {
                    g_free(atspi_accessible_get_name(other, &error));
                    dropError(error);
                    g_object_unref(other);
                }
            }
            g_object_unref(relation);
        }
        g_array_free(relations, TRUE);
    }
    dropError(error);
    if (AtspiText *text = atspi_accessible_get_text_iface(element)) {
        const gint characters = atspi_text_get_character_count(text, &error);
        dropError(error);
        g_free(atspi_text_get_text(text, 0, characters, &error));
        dropError(error);
        g_object_unref(text);
    }
    if (AtspiComponent *component = atspi_accessible_get_component_iface(element)) {
        g_free(atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, &error));
        dropError(error);
        g_object_unref(component);
    }
}

// The children counts of one walk, in the order the walk met the elements.
using Counts = std::vector<int>;

// Passes over the counts of an element the walk could not reach and of the tree below it.
void skipCounted(const Counts &counted, std::size_t &next)
{
    if (next >= counted.size())
        return;
    const int children = counted.at(next++);
    for (int index = 0; index < children && index < widestRead; ++index)
        skipCounted(counted, next);
}

// Reads `element` and the tree below it. With `counted` empty it asks each element how many children
// it has and appends the answer to `counts`; otherwise it takes each element's count from `counted`,
// in the same order, as a client does that counted earlier.
long walk(AtspiAccessible *element, int depth, Counts &counts, const Counts &counted, std::size_t &next)
{
    if (endRequested || depth > deepest) {
        if (!counted.empty())
            skipCounted(counted, next);
        return 0;
    }
    readElement(element);
    long elements = 1;
    int children = 0;
    if (counted.empty()) {
        GError *error = nullptr;
        children = atspi_accessible_get_child_count(element, &error);
        dropError(error);
        counts.push_back(children);
    } else if (next < counted.size()) {
        children = counted.at(next++);
    }
    for (int index = 0; index < children && index < widestRead && !endRequested; ++index) {
        GError *error = nullptr;
        AtspiAccessible *child = atspi_accessible_get_child_at_index(element, index, &error);
        dropError(error);
        if (child) {
            elements += walk(child, depth + 1, counts, counted, next);
            g_object_unref(child);
        } else if (!counted.empty()) {
            skipCounted(counted, next);
        }
    }
    return elements;
}

// The named application on the desktop, or null while it is not there.
AtspiAccessible *findApplication(const char *name)
{
    GError *error = nullptr;
    AtspiAccessible *desktop = atspi_get_desktop(0);
    const gint applications = atspi_accessible_get_child_count(desktop, &error);
    dropError(error);
    AtspiAccessible *found = nullptr;
    for (gint index = 0; index < applications && !found; ++index) {
        AtspiAccessible *application = atspi_accessible_get_child_at_index(desktop, index, &error);
        dropError(error);
        if (!application)
            continue;
        gchar *applicationName = atspi_accessible_get_name(application, &error);
        dropError(error);
        if (applicationName && std::strcmp(applicationName, name) == 0)
            found = application;
        else
            g_object_unref(application);
        g_free(applicationName);
    }
    g_object_unref(desktop);
    if (found)
        atspi_accessible_set_cache_mask(found, ATSPI_CACHE_NONE);
    return found;
}

AtspiAccessible *awaitApplication(const char *name)
{
    while (!endRequested) {
        if (AtspiAccessible *application = findApplication(name))
            return application;
        g_usleep(100000);
    }
    return nullptr;
}

bool inputOpen()
{
    pollfd input {.fd = STDIN_FILENO, .events = POLLIN, .revents = 0};
    if (poll(&input, 1, 0) <= 0)
        return true;
    char byte = 0;
    return read(STDIN_FILENO, &byte, 1) > 0;
}

// A line on standard input; false once it ended.
bool awaitLine()
{
    for (int character = std::getchar(); character != EOF; character = std::getchar()) {
        if (character == '\n')
            return true;
    }
    return false;
}

void say(const char *what, long elements)
{
    std::printf("%s %ld\n", what, elements);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3 || (std::strcmp(argv[2], "free") != 0 && std::strcmp(argv[2], "stepped") != 0))
        return 2;
    const bool stepped = std::strcmp(argv[2], "stepped") == 0;
    std::signal(SIGTERM, [](int) { endRequested = 1; });
    if (atspi_init() < 0)
        return 3;
    AtspiAccessible *application = awaitApplication(argv[1]);
    if (!application)
        return 0;
    while (!endRequested) {
        Counts counts;
        std::size_t next = 0;
        const long elements = walk(application, 0, counts, {}, next);
        if (!stepped) {
            say("walked", elements);
            if (!inputOpen())
                break;
            continue;
        }
        say("counted", elements);
        if (!awaitLine())
            break;
        Counts unused;
        say("read", walk(application, 0, unused, counts, next));
    }
    g_object_unref(application);
    return 0;
}
