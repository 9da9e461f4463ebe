/*
 * Turns a text or a service file into an analysed acquisition and reads the result back as lists
 * of strings that a test can compare. Reading keeps the state: Text or File fills its lines,
 * Analyse turns them into acq and report, and the accessors only read those two, so Analyse has to
 * come first. Document starts at the other end, from a produced text, and finds its columns again
 * by name. Number and ExpectDegrees compare such cells with computed values.
 */
#pragma once
// Reading a text or a file of tests/data/services/ as the window does, and
// looking at what it gives: the sent channels, a column's values, the date
// texts, the warnings, the document's cells.

#include "decode/analyse.h"
#include "decode/analysis_run.h"
#include "decode/input_file.h"
#include "test_support.h"
#include "transfer/document.h"

#include <vector>

namespace eph::test {


struct Reading {
    Acquisition acq;
    AnalysisReport report;
    QStringList lines;
    RegionalSettings rs = French();

    Reading& Text(const QString& text)
    {
        lines = LinesOfText(text);
        return *this;
    }
    Reading& File(const char* name)
    {
        const TextFile file =
            ReadTextFile(QStringLiteral(EPH_SOURCE_DIR "/tests/data/services/") + QString::fromUtf8(name));
        EXPECT_TRUE(file.ok) << name;
        lines = file.lines.ToStringList();
        return *this;
    }
    Reading& Analyse()
    {
        report = AnalyseMemo(lines, acq, rs);
        return *this;
    }
    // The sent channels' names, as the document's names line has them.
    QStringList Sent() const
    {
        QStringList out;
        for (int i : SentChannels(acq))
            out << acq.Voie(i).Nom;
        return out;
    }
    const Tvoie& Channel(const QString& name) const
    {
        // The name alone is not enough: a channel not marked Utile is skipped even when its name
        // matches.
        for (int i = 0; i < acq.NbreVoies; ++i)
            if (acq.Voie(i).Nom == name && acq.Voie(i).Utile)
                return acq.Voie(i);
        ADD_FAILURE() << "no sent channel " << name.toStdString();
        static Tvoie none;
        return none;
    }
    QStringList Column(const QString& name) const
    {
        QStringList out;
        for (int r = 0; r < acq.NbreData; ++r)
            out << Channel(name).Valeur[r].toString();
        return out;
    }
    QStringList Dates() const
    {
        QStringList out;
        for (int r = 0; r < acq.NbreData; ++r)
            out << acq.VoieDateTexte.Valeur[r].toString();
        return out;
    }
    QStringList Warnings() const
    {
        QStringList out;
        for (const AnalysisWarning& w : report.warnings)
            out << w.Text();
        return out;
    }
};

// The document's rows, cut into cells by channel name.
struct Document {
    QStringList names;
    QList<QStringList> rows;
    explicit Document(const QString& text)
    {
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        qsizetype k = 0;
        while (k < lines.size() && !lines[k].startsWith(QStringLiteral("t\t")))
            ++k;
        names = lines.value(k).split(u'\t');
        // Four lines are passed, the names line and the three after it; an empty line or one that
        // starts with & ends the rows.
        for (k += 4; k < lines.size() && !lines[k].startsWith(u'&') && !lines[k].isEmpty(); ++k)
            rows << lines[k].split(u'\t');
    }
    QStringList Column(const QString& name) const
    {
        QStringList out;
        // An unknown name gives -1, and value(-1) an empty string, so the result still has one
        // entry per row.
        const qsizetype c = names.indexOf(name);
        for (const QStringList& row : rows)
            out << row.value(c);
        return out;
    }
};

inline double Number(QString text) { return text.replace(u',', u'.').toDouble(); }

inline void ExpectDegrees(const QStringList& sent, const std::vector<double>& expected)
{
    // Leaves the function on a mismatch, so the loop cannot index past the end of sent.
    ASSERT_EQ(sent.size(), static_cast<qsizetype>(expected.size()));
    for (size_t r = 0; r < expected.size(); ++r)
        EXPECT_NEAR(Number(sent[static_cast<qsizetype>(r)]), expected[r], 1e-9) << "row " << r;
}

}  // namespace eph::test
