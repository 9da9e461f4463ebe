#pragma once
// « Calculer… »: the dialog that asks an ephemeris of Miriade or of JPL
// Horizons, as a teacher would fill the IMCCE's form: the body (with the
// IMCCE's suggestions while typing), the first date, the step, the number
// of dates, the time scale, the coordinates, the centre and the service.
// It keeps the last request in the user's settings.

#include "request/ask.h"
#include "request/fetch.h"
#include "request/names.h"

#include <QDialog>
#include <QMap>
#include <QTimer>

class QComboBox;
class QCompleter;
class QDateTimeEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSettings;
class QSpinBox;
class QStringListModel;

namespace eph {

class TCalculDlg : public QDialog {
    Q_OBJECT
public:
    // `settings` keeps the last request (may be null).
    explicit TCalculDlg(QSettings* settings, QWidget* parent = nullptr);

    // The request as chosen; its body is named when the program knows the
    // name (or the user took one of the suggestions), else empty, to be
    // resolved with TypedBody().
    EphemerisRequest Request() const;
    QString TypedBody() const;
    // Keeps the choices for the next time.
    void Save() const;

private:
    void Load();
    void UpdateLimits();
    void UpdateCentre();
    // What the chosen service gives otherwise than the other for the same
    // choice (Horizons' ecliptic of date, its vectors in TDB).
    void UpdateNote();
    void Suggest();
    void CopyAddress();

    QSettings* m_settings;
    QLineEdit* m_body;
    QCompleter* m_completer;
    QStringListModel* m_suggestions;
    QMap<QString, Body> m_suggested;
    QTimer m_suggestTimer;
    Fetch m_suggestFetch;
    QDateTimeEdit* m_first;
    QSpinBox* m_stepCount;
    QComboBox* m_stepUnit;
    QSpinBox* m_count;
    QLabel* m_countNote;
    QComboBox* m_scale;
    QComboBox* m_coordinates;
    QComboBox* m_centre;
    QLineEdit* m_siteCode;
    QDoubleSpinBox* m_longitude;
    QDoubleSpinBox* m_latitude;
    QDoubleSpinBox* m_altitude;
    QWidget* m_siteCodeRow;
    QWidget* m_siteCoordinatesRow;
    QComboBox* m_service;
    QLabel* m_choiceNote;
    QLabel* m_problem;
};

}  // namespace eph
