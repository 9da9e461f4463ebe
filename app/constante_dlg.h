#pragma once
// The destination dialog: the data go to Mesurane as a new file or as a
// new page of the file it has open.

#include <QDialog>

class QPushButton;

namespace eph {

class TConstanteDlg : public QDialog {
    Q_OBJECT
public:
    explicit TConstanteDlg(QWidget* parent = nullptr);

    // The user chose "Nouveau fichier"; kept between transfers.
    bool NouveauFichier = false;

    void FileBtnClick();
    void PageBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* m_fileBtn;
};

}  // namespace eph
