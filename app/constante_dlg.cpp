#include "app/constante_dlg.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace eph {

namespace {
// Room for the title bar's icon and buttons beside the title, in pixels.
constexpr int kTitleBarButtons = 150;
}  // namespace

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
    // The question the buttons answer; wide enough that the title bar,
    // with its buttons, shows the whole title.
    auto* question = new QLabel(QStringLiteral("Envoyer le tableau à Mesurane comme :"));
    question->setObjectName(QStringLiteral("Question"));
    question->setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + kTitleBarButtons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(question);
    layout->addWidget(m_fileBtn);
    layout->addWidget(pageBtn);
    layout->addWidget(cancelBtn);
    layout->setSizeConstraint(QLayout::SetFixedSize);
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
