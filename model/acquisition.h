#pragma once
// The in-memory model of one decoded ephemeris table: its channels (one per
// column), their value texts by row, the date-as-text channel, and the
// acquisition fields that the decoder fills and the transfer document reads.
// The main window owns one Acquisition for its whole life; the converter,
// the tests and the benchmarks own theirs.

#include <QChar>
#include <QString>

#include <array>
#include <memory>

namespace eph {

// Capacity of the table. Every writer goes through the checked accessors
// below, so no input, however long, can reach past these bounds.
inline constexpr int kCapaciteLignes = 10001;  // rows 0..10000
inline constexpr int kNbreVoiesTable = 25;      // channels 0..24
inline constexpr int kVoiesParEntete = 24;      // a header fills at most 24

using indiceVecteur = int;

// The value texts of one channel, one per row.
class vecteur {
public:
    vecteur();
    QString& operator[](indiceVecteur r);
    const QString& operator[](indiceVecteur r) const;
    static constexpr int size() { return kCapaciteLignes; }

private:
    std::unique_ptr<std::array<QString, kCapaciteLignes>> m_rows;
};

struct Tvoie {
    QString Nom;
    QString Unite;
    QString Signif;
    bool Utile = false;
    bool Angulaire = false;
    vecteur Valeur;

    // Name, unit and meaning empty, not sent, not an angle. Values stay:
    // only rows below NbreData are ever read.
    void Clear();
};

// The acquisition state that the main window holds.
struct Acquisition {
    Acquisition();

    bool AcqFaite = false;
    bool DonneesSauvees = false;
    qint32 NbreVoies = 0;
    qint32 NbreData = 0;
    std::array<Tvoie, kNbreVoiesTable> Voies;
    Tvoie VoieDateTexte;
    QString Commentaire;
    bool HelioCentrique = false;
    bool AngulaireGlb = false;
    qint32 iDistance = 0;
    qint32 iX = 0;
    qint32 iY = 0;
    qint32 iLongitude = 0;

    // The defaults every analysis starts from, with empty date texts.
    // DonneesSauvees is left alone: it records that a transfer was made at
    // least once in this run.
    void ResetForAnalysis();
    // Empties the 25 channels (names, units, meanings, flags).
    void ClearChannels();
    // Channel i, for an index that came from the text: throws the list
    // error when it lies outside the table.
    Tvoie& Voie(int i);
    const Tvoie& Voie(int i) const;
};

// The working record of one analysis, shared by the header readers and the
// row reader.
struct AnalysisRun {
    QChar Separator = u' ';
    int CurrentLine = 0;
    QString DateText;
    QString TimeText;
    double TimeOrigin = 0.0;
};

}  // namespace eph
