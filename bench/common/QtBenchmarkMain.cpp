#include <QApplication>

#include <benchmark/benchmark.h>

// The entry point of the benchmarks that need Qt running: the services resume their callers through
// the event loop, screens need an application, and PDFs made on the fly need the font database. With
// no display named, pages are drawn off screen.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
