#include "app/constante_dlg.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace eph {

TConstanteDlg::TConstanteDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ConstanteDlg"));
    setWindowTitle(QStringLiteral("Données vers Mesurane"));
    m_fileBtn = new QPushButton(QStringLiteral("Nouveau &fichier"));
    m_fileBtn->setObjectName(QStringLiteral("FileBtn"));
    auto* pageBtn = new QPushButton(QStringLiteral("Nouvelle &page"));
    pageBtn->setObjectName(QStringLiteral("PageBtn"));
    auto* cancelBtn = new QPushButton(QStringLiteral("&Annuler"));
    cancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // Enter takes the button that has the focus; Esc cancels.
    for (QPushButton* button : {m_fileBtn, pageBtn, cancelBtn})
        button->setAutoDefault(true);
    connect(m_fileBtn, &QPushButton::clicked, this, &TConstanteDlg::FileBtnClick);
    connect(pageBtn, &QPushButton::clicked, this, &TConstanteDlg::PageBtnClick);
    connect(cancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_fileBtn);
    layout->addWidget(pageBtn);
    layout->addWidget(cancelBtn);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(260);
}

void TConstanteDlg::FileBtnClick()
{
    NouveauFichier = true;
    accept();
}

void TConstanteDlg::PageBtnClick()
{
    NouveauFichier = false;
    accept();
}

void TConstanteDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_fileBtn->setFocus();
    m_fileBtn->setDefault(true);
}

}  // namespace eph
