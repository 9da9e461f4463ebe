// Arbitrary bytes through the whole path a file takes: decoding, analysis
// and the document, in both angle units and with both decimal separators.
// Beyond "no crash", it checks what every input must give: only the
// conversion error may leave the analysis, the table is never overrun, a
// usable table gives a document of exactly the expected shape, and the
// plain way without the shortcuts gives the same report and documents.

#include "decode/analyse.h"
#include "decode/input_file.h"
#include "model/conversion_error.h"
#include "model/fast_paths.h"
#include "transfer/document.h"

#include <QBuffer>
#include <QLocale>

#include <cstdint>
#include <cstdlib>

using namespace eph;

namespace {

void Check(bool condition)
{
    if (!condition) std::abort();
}

// What the reading gave, as one text, for the two ways to be compared.
// One acquisition state per setting, reused from input to input as the
// window reuses its own: every analysis starts by resetting it.
QString RunOnce(const TextLines& decoded, const RegionalSettings& rs, Acquisition& acq)
{
    TextLines lines = decoded;
    const AnalysisReport report = AnalyseMemo(lines, acq, rs);
    Check(report.usable == acq.AcqFaite);
    // A table that cannot be sent says why.
    Check(report.usable || !report.messages.isEmpty());
    Check(acq.NbreData >= 0 && acq.NbreData <= kRowCapacity);
    Check(acq.NbreVoies >= 0 && acq.NbreVoies <= kHeaderChannels);
    QString outcome = lines.ToStringList().join(u'\n');
    for (const AnalysisMessage& m : report.messages)
        outcome += u'\n' + m.Full();
    for (const AnalysisWarning& w : report.warnings)
        outcome += u'\n' + w.Text();
    if (!report.usable) return outcome;
    for (AngleUnit unit : {AngleUnit::Degrees, AngleUnit::Radians}) {
        QString document;
        try {
            document = BuildTransferDocument(acq, unit, rs);
        } catch (const ConversionError& e) {
            Check(unit == AngleUnit::Radians);
            outcome += u'\n' + e.Full();
            continue;
        }
        // 6 header lines, the rows, the text variable and its dates, the graph.
        Check(document.endsWith(u"\r\n"));
        Check(document.count(u"\r\n") == 6 + acq.NbreData + 2 + acq.NbreData + 10);
        outcome += document;
    }
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static const RegionalSettings french = RegionalSettings::FromLocale(QLocale(QLocale::French, QLocale::France));
    static const RegionalSettings english =
        RegionalSettings::FromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    static Acquisition frenchState, englishState, plainState;
    const TextLines decoded = DecodeTextFile(bytes);
    // Read piece by piece as a file is, in pieces whose size the input
    // picks, it gives the same lines (or says it is no text).
    {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        const TextFile pieces = ReadTextDevice(buffer, bytes.size(), 1 + (size > 0 ? data[0] % 13 : 0));
        Check(pieces.ok == !NotTextDetail(bytes));
        Check(!pieces.ok || pieces.lines.ToStringList() == decoded.ToStringList());
    }
    const QString frenchOutcome = RunOnce(decoded, french, frenchState);
    RunOnce(decoded, english, englishState);
    ReferencePaths reference;
    const TextLines plain = DecodeTextFile(bytes);
    Check(plain.ToStringList() == decoded.ToStringList());
    Check(RunOnce(plain, french, plainState) == frenchOutcome);
    return 0;
}
