#pragma once
// The in-memory model of one decoded ephemeris table: its channels (one per
// column), their value texts by row, the date-as-text channel, and the
// acquisition fields that the decoder fills and the transfer document reads.
// The main window owns one Acquisition for its whole life; the converter,
// the tests and the benchmarks own theirs.

#include <QString>

#include <array>
#include <memory>
#include <span>

namespace eph {

// Capacity of the table. Every row index goes through the checked
// accessors of vecteur, and every channel index that comes from the text
// through Acquisition::Voie; loops bounded by these constants index the
// arrays directly. So no input, however long, can reach past these bounds.
inline constexpr int kRowCapacity = 10001;  // rows 0..10000
inline constexpr int kChannelCount = 25;    // channels 0..24
inline constexpr int kHeaderChannels = 24;  // a header fills at most 24

using indiceVecteur = int;

// The value texts of one channel, one per row.
class vecteur {
public:
    vecteur();
    QString& operator[](indiceVecteur r);
    const QString& operator[](indiceVecteur r) const;
    static constexpr int size() { return kRowCapacity; }

private:
    std::unique_ptr<std::array<QString, kRowCapacity>> m_rows;
};

// One channel: a column of the table.
struct Tvoie {
    QString Nom;             // variable name Mesurane shows (t, α, Vmag...)
    QString Unite;           // unit, possibly empty
    QString Signif;          // meaning, a French phrase
    bool Utile = false;      // sent to Mesurane
    bool Angulaire = false;  // angle in degrees, turned into radians in radian mode
    vecteur Valeur;          // one value text per row, as the document carries it

    // Name, unit and meaning empty, not sent, not an angle. Values stay:
    // only rows below NbreData are ever read.
    void Clear();
};

// The acquisition state that the main window holds.
struct Acquisition {
    Acquisition();

    bool AcqFaite = false;        // a usable table is present: the transfer is enabled
    bool DonneesSauvees = false;  // the transfer was carried out at least once in this run
    qint32 NbreVoies = 0;         // channels the header declared
    qint32 NbreData = 0;          // data rows read
    std::array<Tvoie, kChannelCount> Voies;
    Tvoie VoieDateTexte;          // each row's date as text ("25 déc. 2024")
    QString Commentaire;          // body and coordinates, sent with the data
    bool HelioCentrique = false;  // heliocentric coordinates: gives "DISTANCE" its meaning
    bool AngulaireGlb = false;    // the document suggests the polar graph, else the orthonormal one
    qint32 iDistance = 0;         // radial axis of the polar graph
    qint32 iX = 0;                // horizontal axis of the orthonormal graph
    qint32 iY = 0;                // vertical axis of the orthonormal graph
    qint32 iLongitude = 0;        // angular axis of the polar graph: longitude or right ascension

    // The defaults every analysis starts from, with empty date texts.
    // DonneesSauvees is left alone: it records that a transfer was made at
    // least once in this run.
    void ResetForAnalysis();
    // Empties the 25 channels (names, units, meanings, flags).
    void ClearChannels();
    // Channel i: throws the list error when it lies outside the table (an
    // index that came from the text may).
    Tvoie& Voie(int i);
    const Tvoie& Voie(int i) const;
    // The channels the header declared, in order (never more than the
    // table holds).
    std::span<Tvoie> Channels();
    std::span<const Tvoie> Channels() const;
};

}  // namespace eph
