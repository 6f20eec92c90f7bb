// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/file_time_dialog.h"
#include "widgets/accessible_names.h"

#include "app/dialogs.h"
#include "app/theme.h"
#include "base/atomic_file.h"
#include "config/language.h"
#include "config/settings_file.h"
#include "config/text_registry.h"
#include "widgets/modal_window.h"
#include "widgets/qt_text.h"

#include <QAbstractButton>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <utility>

namespace norvanta {

namespace {

// The label's present palette is copied and changed in one role, so its other colours survive.
void SetTextColor(QLabel& label, const QColor& color) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, color);
    label.setPalette(palette);
}

// Every named control, nested ones included, takes the text stored under its own name.
void ApplyLanguageFileToControls(QWidget& window, const LanguageTable& table) {
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        const QString name = widget->objectName();
        // Names starting with "qt_" belong to helper widgets that Qt creates inside its controls;
        // they have no entry in a language file.
        if (name.isEmpty() || name.startsWith(QStringLiteral("qt_"))) continue;
        const QString text = ToQ(table.ComponentText(ToStd(name)));
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            button->setText(text);
        else if (auto* label = qobject_cast<QLabel*>(widget))
            label->setText(text);
    }
}

} // namespace

// An empty rowPaths is tolerated and counts as no rows, but clock and writeTimes are called
// unchecked and must be callable. Object names double as keys into the language file, so renaming
// a control loses its translation.
FileTimeDialog::FileTimeDialog(std::function<std::vector<std::string>()> rowPaths, QWidget* parent,
                               std::function<DateTime()> clock, TimesWriter writeTimes)
    : QDialog(parent), m_rowPaths(std::move(rowPaths)), m_clock(std::move(clock)),
      m_writeTimes(std::move(writeTimes)) {
    setObjectName(QStringLiteral("FormFileTime"));
    setWindowTitle(U("更改文件时间"));

    const char* labelNames[] = {"LabelCreateTime", "LabelReadTime", "LabelModifyTime"};
    const char* labelTexts[] = {"创建时间：", "访问时间：", "修改时间："};
    const char* syncNames[] = {"Button4", "Button5", "Button6"};
    auto* grid = new QGridLayout;
    // The index ties a row together: 0 is creation, 1 access, 2 modification. PickedTimes,
    // SetCaptions and the sync slots rely on this order, and row 0 holds DateTimePicker1 and
    // Button4.
    for (int i = 0; i < 3; ++i) {
        m_labels[i] = new QLabel(U(labelTexts[i]), this);
        m_labels[i]->setObjectName(QString::fromLatin1(labelNames[i]));
        m_pickers[i] = new QDateTimeEdit(this);
        m_pickers[i]->setObjectName(QStringLiteral("DateTimePicker%1").arg(i + 1));
        m_pickers[i]->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        m_pickers[i]->setCalendarPopup(true);
        m_syncButtons[i] = new QPushButton(U("同步"), this);
        m_syncButtons[i]->setObjectName(QString::fromLatin1(syncNames[i]));
        grid->addWidget(m_labels[i], i, 0);
        grid->addWidget(m_pickers[i], i, 1);
        grid->addWidget(m_syncButtons[i], i, 2);
    }
    m_button3 = new QPushButton(U("当前时间"), this);
    m_button3->setObjectName(QStringLiteral("Button3"));
    grid->addWidget(m_button3, 0, 3);

    m_label1 = new QLabel(this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_button1 = new QPushButton(U("确定"), this);
    m_button1->setObjectName(QStringLiteral("Button1"));
    m_button2 = new QPushButton(U("取消"), this);
    m_button2->setObjectName(QStringLiteral("Button2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_button1);
    buttons->addWidget(m_button2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_label1);
    layout->addLayout(buttons);

    connect(m_button1, &QPushButton::clicked, this, &FileTimeDialog::Button1Click);
    connect(m_button2, &QPushButton::clicked, this, &FileTimeDialog::Button2Click);
    connect(m_button3, &QPushButton::clicked, this, &FileTimeDialog::Button3Click);
    connect(m_syncButtons[0], &QPushButton::clicked, this, &FileTimeDialog::Button4Click);
    connect(m_syncButtons[1], &QPushButton::clicked, this, &FileTimeDialog::Button5Click);
    connect(m_syncButtons[2], &QPushButton::clicked, this, &FileTimeDialog::Button6Click);
}

QDateTime FileTimeDialog::ToQDateTime(DateTime value) {
    // The fields are copied one by one, and the QDateTime built from them counts as local time,
    // Qt's default. FromQDateTime reads the same fields back, so no time zone shift enters on
    // either way.
    const DateTimeFields f = DecodeDateTime(value);
    return QDateTime(QDate(f.Year, f.Month, f.Day), QTime(f.Hour, f.Minute, f.Second, f.Millisecond));
}

DateTime FileTimeDialog::FromQDateTime(const QDateTime& value) {
    const QDate date = value.date();
    const QTime time = value.time();
    return EncodeDateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(),
                          time.msec());
}

// The order of the values must follow the picker rows, or the times would land in the wrong
// fields.
FileTimes FileTimeDialog::PickedTimes() const {
    return FileTimes{FromQDateTime(m_pickers[0]->dateTime()), FromQDateTime(m_pickers[1]->dateTime()),
                     FromQDateTime(m_pickers[2]->dateTime())};
}

void FileTimeDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Qt sends a show event whenever the dialog appears again. The flag limits the set-up to the
    // first one, so a later show keeps the picked times and the window's position.
    if (m_shown) return;
    m_shown = true;
    CenterOnScreen(*this);
    FormShow();
}

// Needs m_languageFile, which FormShow sets first. The pass over the control names comes before
// the fixed keys, so where both supply a caption the fixed key wins.
void FileTimeDialog::SetCaptions() {
    LanguageTable table;
    LoadLanguageTable(m_languageFile, table);
    ApplyLanguageFileToControls(*this, table);
    auto text = [this](const TextKey& key) { return ToQ(ReadLanguageText(key, m_languageFile)); };
    setWindowTitle(text(texts::kModifyFileTime));
    m_labels[0]->setText(text(texts::kCreateTimeLabel));
    m_labels[1]->setText(text(texts::kReadTimeLabel));
    m_labels[2]->setText(text(texts::kModifyTimeLabel));
    for (QPushButton* sync : m_syncButtons)
        sync->setText(text(texts::kSync));
    m_button3->setText(text(texts::kNow));
    m_button1->setText(text(texts::kConfirm));
    m_button2->setText(text(texts::kCancel));
}

void FileTimeDialog::FormShow() {
    m_languageFile = LanguageFilePath(LanguageNameForMainWindow(SettingsFilePath()));
    if (FileExists(m_languageFile)) SetCaptions();
    SetAccessibleNames(*this, LanguageFileLookup(m_languageFile),
                       {{"DateTimePicker1", texts::kCreateTimeLabel},
                        {"DateTimePicker2", texts::kReadTimeLabel},
                        {"DateTimePicker3", texts::kModifyTimeLabel}});
    m_label1->clear();
    SetTextColor(*m_label1, Qt::black);
    Button3Click();
}

void FileTimeDialog::Button1Click() {
    // Asked anew on each confirmation, so rows added or removed while the dialog is open are taken
    // into account.
    const std::vector<std::string> paths = m_rowPaths ? m_rowPaths() : std::vector<std::string>{};
    if (paths.empty()) return;
    for (const std::string& path : paths) {
        // A row whose file is gone is passed over without a word.
        if (!FileExists(path) && !DirectoryExists(path)) continue;
        // A failure ends the run without undoing anything: if the second of three paths fails, the
        // first keeps its new times and the third is untouched.
        if (const Result<> written = m_writeTimes(path, PickedTimes()); !written) {
            MessageBox::Critical(this, QStringLiteral("Norvanta"), ToQ(written.error().Message));
            return;
        }
    }
    // Reached when no write failed. The dialog stays open, so other times can be applied next.
    SetTextColor(*m_label1, ReadableColour(QColor(0, 128, 0)));
    m_label1->setText(ToQ(ReadLanguageText(texts::kModifySucceed, m_languageFile)));
}

// Closes the dialog; times already written by Button1Click stay on the files.
void FileTimeDialog::Button2Click() {
    reject();
}

void FileTimeDialog::Button3Click() {
    // The pickers show whole seconds, so the moment is taken to the second.
    QDateTime now = ToQDateTime(m_clock());
    // QTime built from three parts has zero milliseconds, so 10:15:30.750 becomes 10:15:30.000.
    // Otherwise FromQDateTime would carry a fraction the user cannot see into the files.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    SyncTime(now);
}

// A sync button spreads its own row's time over all three pickers; this one takes row 0, the next
// two take rows 1 and 2.
void FileTimeDialog::Button4Click() {
    SyncTime(m_pickers[0]->dateTime());
}

void FileTimeDialog::Button5Click() {
    SyncTime(m_pickers[1]->dateTime());
}

void FileTimeDialog::Button6Click() {
    SyncTime(m_pickers[2]->dateTime());
}

// The sync slots pass in a copy made by dateTime(), so the value stays fixed while the source
// picker is set along with the others.
void FileTimeDialog::SyncTime(const QDateTime& value) {
    for (QDateTimeEdit* picker : m_pickers)
        picker->setDateTime(value);
}

} // namespace norvanta
