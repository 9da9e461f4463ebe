#pragma once
// Helpers shared by the tests: fixed regional settings and exact checks of
// the conversion error's message.

#include "model/conversion_error.h"
#include "model/regional_settings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <ostream>
#include <thread>
#include <vector>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace eph::test {

// A file the test needs (an example, a golden document, a file a peer
// wrote), read whole: a missing or unreadable one fails the test, rather
// than reading as empty.
inline QByteArray ReadFixture(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return QByteArray();
    }
    return file.readAll();
}

// A file that may not be there (a peer's log, polled until it holds
// something; a settings file that nothing was written to): empty until it
// is.
inline QByteArray ReadIfThere(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The texts of an analysis report's messages, in order.
template <class Report>
QStringList MessageTexts(const Report& report)
{
    QStringList texts;
    for (const auto& m : report.messages)
        texts << m.text;
    return texts;
}

// The texts of an analysis report's warnings and information, in order.
template <class Report>
QStringList WarningTexts(const Report& report)
{
    QStringList texts;
    for (const auto& w : report.warnings)
        texts << w.Text();
    return texts;
}

inline QString Example(const char* name)
{
    return QStringLiteral(EPH_SOURCE_DIR "/examples/") + QString::fromUtf8(name);
}
inline QString Golden(const char* name)
{
    return QStringLiteral(EPH_SOURCE_DIR "/tests/golden/") + QString::fromUtf8(name);
}

inline const QString kUnusable = QStringLiteral("Impossible de récupérer les données");
inline const QString kTruncated =
    QStringLiteral("Le tableau compte plus de 10001 lignes de données : seules les 10001 premières ont été lues.");

// French settings with a fixed "current year", so that two-digit years and
// day-month dates do not depend on the day the tests run.
inline RegionalSettings French()
{
    RegionalSettings rs = RegionalSettings::FromLocale(QLocale(QLocale::French, QLocale::France));
    rs.currentYear = 2026;
    return rs;
}

inline RegionalSettings English()
{
    RegionalSettings rs = RegionalSettings::FromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    rs.currentYear = 2026;
    return rs;
}

// A small deterministic generator for property tests.
struct XorShift {
    std::uint64_t state;
    std::uint64_t operator()()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
};

// Every processor of the machine kept busy while it lives: a loaded
// machine, for the tests that a time limit must hold on one.
class BusyProcessors {
public:
    BusyProcessors()
    {
        for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i)
            m_threads.emplace_back([this] {
                volatile double x = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    x = x + 1;
            });
    }
    ~BusyProcessors()
    {
        m_stop = true;
        for (std::thread& t : m_threads)
            t.join();
    }
    BusyProcessors(const BusyProcessors&) = delete;
    BusyProcessors& operator=(const BusyProcessors&) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

}  // namespace eph::test

// Runs the statement and checks that it raises the conversion error with
// exactly this message.
#define EXPECT_CONVERSION_ERROR(statement, expected)                                           \
    do {                                                                                       \
        try {                                                                                  \
            statement;                                                                         \
            ADD_FAILURE() << "no error raised, expected: " << QString(expected).toStdString(); \
        } catch (const eph::ConversionError& e) {                                              \
            EXPECT_EQ(e.Message(), QString(expected));                                         \
        }                                                                                      \
    } while (0)
