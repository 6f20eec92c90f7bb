// SPDX-License-Identifier: GPL-3.0-or-later
// Never throwing work away: a change of theme or language applies to the running window, and a
// restart carries the list, its marks, the options and the page over into the new window.
#include "app/dialogs.h"
#include "app/main_window_fixture.h"
#include "app/theme.h"
#include "config/settings_file.h"
#include "widgets/modal_window.h"
#include "widgets/qt_text.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QPainter>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <cmath>

using namespace norvanta;

namespace {

double Luminance(const QColor& colour) {
    const auto channel = [](double value) {
        value /= 255.0;
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green()) +
           0.0722 * channel(colour.blue());
}

// The contrast ratio of the pixel that stands out most from the background.
double StrongestContrast(const QImage& image, const QColor& background) {
    const double back = Luminance(background);
    double best = 1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const double here = Luminance(image.pixelColor(x, y));
            best = std::max(best, (std::max(here, back) + 0.05) / (std::min(here, back) + 0.05));
        }
    return best;
}

bool DarkPalette() {
    return QApplication::palette().color(QPalette::Window).lightness() < 128;
}

} // namespace

class MainWindowCarryOverTest : public QObject, public test::MainWindowFixture {
    Q_OBJECT

private:
    int m_restarts = 0;

    // Three rows, the middle one unchecked, an option set and the insert page open.
    void MakeWork(MainWindow& w) {
        QVERIFY(w.Model()->setData(w.Model()->index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
        Find<QRadioButton>("RadioUppercase")->click();
        Find<QComboBox>("ComboBoxInsertPrefix")->setEditText(QStringLiteral("new_"));
        Find<QTabWidget>("PageControl1")->setCurrentIndex(2);
    }
    void CheckWork(MainWindow& w, const std::vector<std::string>& paths) {
        QCOMPARE(w.Files().FileList(), paths);
        QVERIFY(w.Files().IsChecked(0));
        QVERIFY(!w.Files().IsChecked(1));
        QVERIFY(w.Files().IsChecked(2));
        QCOMPARE(w.ReadRenameOptions().Prefix, std::string("new_"));
        QCOMPARE(w.ReadRenameOptions().NameCase, NameCaseMode::Uppercase);
        QCOMPARE(Find<QTabWidget>("PageControl1")->currentIndex(), 2);
        QCOMPARE(Cell(0, 3), QStringLiteral("new_A.txt"));
    }
    std::vector<std::string> ThreeFiles() {
        std::vector<std::string> paths;
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            paths.push_back(m_sandbox->Files.WriteFile(name));
        return paths;
    }

private slots:
    void init() {
        Init();
        m_restarts = 0;
        MainWindow::SetRestartFunction([this](QString&) {
            ++m_restarts;
            return true;
        });
    }
    void cleanup() {
        MainWindow::SetRestartFunction({});
        Cleanup();
        ApplyTheme(ThemeMode::Light);
    }

    // The theme changes in the running window: nothing restarts and the work stays.
    void themeChangesAtOnceKeepingTheWork() {
        const std::vector<std::string> paths = ThreeFiles();
        auto& w = Open(paths);
        MakeWork(w);
        QVERIFY(!DarkPalette());
        Action("MenuThemeDark")->trigger();
        QCOMPARE(ReadSetting(SettingsPath(), settings::kTheme), std::string("2"));
        QVERIFY(DarkPalette());
        QCOMPARE(m_restarts, 0);
        CheckWork(w, paths);
        Action("MenuThemeLight")->trigger();
        QCOMPARE(ReadSetting(SettingsPath(), settings::kTheme), std::string("1"));
        QVERIFY(!DarkPalette());
        QCOMPARE(m_restarts, 0);
        CheckWork(w, paths);
    }

    // A language chosen in the settings shows in the running window, each text in it, and the
    // work stays: English to Chinese, then to the built-in texts.
    void languageChangesAtOnceKeepingTheWork() {
        const std::vector<std::string> paths = ThreeFiles();
        auto& w = OpenIn("ENG", paths);
        MakeWork(w);
        QCOMPARE(Action("MenuRename")->text(), QStringLiteral("&Rename"));
        const auto choose = [&](const std::string& language) {
            ModalWindow::SetHook([&](QDialog&) {
                WriteSettingText(SettingsPath(), "Setting", "Language", language);
                return int(QDialog::Accepted);
            });
            Action("MenuSet")->trigger();
            ModalWindow::SetHook({});
        };
        choose("CNS");
        QCOMPARE(m_restarts, 0);
        QCOMPARE(Action("MenuRename")->text(), U("执行改名(&R)"));
        QCOMPARE(Find<QTabWidget>("PageControl1")->tabText(0), U("整体"));
        QCOMPARE(w.Model()->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), U("新文件名"));
        QCOMPARE(w.StatusText(), U("3 个，选中 2 个"));
        QCOMPARE(Find<QToolButton>("ToolButtonRename")->toolTip(), U("执行改名"));
        QCOMPARE(Find<QComboBox>("ComboBoxTransform")->itemText(0), U("不选择"));
        QCOMPARE(Find<QComboBox>("ComboBoxFileName")->accessibleName(), U("新文件名"));
        // The tag boxes offer the descriptions in the new language only, once each.
        auto* prefix = Find<QComboBox>("ComboBoxInsertPrefix");
        QCOMPARE(prefix->count(), 44);
        QVERIFY(prefix->findText(QStringLiteral("<name>"), Qt::MatchStartsWith) >= 0);
        CheckWork(w, paths);

        choose("简体中文");
        QCOMPARE(Action("MenuRename")->text(), U("执行改名(&R)"));
        QCOMPARE(Find<QAbstractButton>("RadioUppercase")->text(), U("全部大写"));
        CheckWork(w, paths);
        choose("ENG");
        QCOMPARE(Find<QAbstractButton>("RadioUppercase")->text(), QStringLiteral("UPPERCASE"));
        QCOMPARE(w.StatusText(), QStringLiteral("3 items, 2 checked"));
        CheckWork(w, paths);
    }

    // Restart (Ctrl+R) starts a new window that carries on where this one was.
    void restartCarriesTheWorkOver() {
        const std::vector<std::string> paths = ThreeFiles();
        auto& w = Open(paths);
        MakeWork(w);
        QTest::keyClick(&w, Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(m_restarts, 1);
        m_window.reset();
        // A plain start takes nothing over; the restarted one does, once.
        Open();
        QCOMPARE(m_window->Model()->rowCount(), 0);
        m_window.reset();
        auto& restarted = Open({"/restart"});
        CheckWork(restarted, paths);
        m_window.reset();
        QCOMPARE(Open({"/restart"}).Model()->rowCount(), 0);
    }

    // A restart that cannot start says so in the interface language, and the window keeps its
    // work with nothing left behind for a later restart.
    void aFailedRestartSaysSoAndKeepsTheWork() {
        const std::vector<std::string> paths = ThreeFiles();
        auto& w = OpenIn("ENG", paths);
        MakeWork(w);
        MainWindow::SetRestartFunction([](QString& error) {
            error = QStringLiteral("2");
            return false;
        });
        Action("MenuRestart")->trigger();
        QVERIFY2(
            MessageBox::LastText().startsWith(QStringLiteral("Cannot restart the program. Error code: 2")),
            qPrintable(MessageBox::LastText()));
        CheckWork(w, paths);
        m_window.reset();
        QCOMPARE(Open({"/restart"}).Model()->rowCount(), 0);
    }

    // The keep-on-top pin stands out from the tool bar, dark or light, from the start or after
    // a change of theme.
    void pinIsSeenInEachTheme_data() {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("pinned");
        QTest::newRow("dark at start") << QStringLiteral("2") << false << false;
        QTest::newRow("dark, pinned") << QStringLiteral("2") << false << true;
        QTest::newRow("light at start") << QStringLiteral("1") << false << false;
        QTest::newRow("light, pinned") << QStringLiteral("1") << false << true;
        QTest::newRow("dark after a change") << QStringLiteral("2") << true << false;
    }
    void pinIsSeenInEachTheme() {
        QFETCH(QString, theme);
        QFETCH(bool, live);
        QFETCH(bool, pinned);
        if (!live) WriteFileText(SettingsPath(), "[Setting]\nTheme=" + theme.toStdString() + "\n");
        Open();
        if (live) Action("MenuThemeDark")->trigger();
        QCOMPARE(DarkPalette(), theme == QStringLiteral("2"));
        auto* pin = Find<QToolButton>("ToolButtonSetTop");
        if (pinned) pin->click();
        QCOMPARE(pin->isChecked(), pinned);
        QCoreApplication::processEvents();
        // The button as painted on the bar, its corner the bar's own colour.
        const QImage shown = pin->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QColor bar = shown.pixelColor(1, 1);
        QCOMPARE(bar.lightness() < 128, theme == QStringLiteral("2"));
        const double contrast = StrongestContrast(shown, bar);
        QVERIFY2(contrast >= 3.0, qPrintable(QString::number(contrast)));
    }
};

QTEST_MAIN(MainWindowCarryOverTest)
#include "main_window_carry_over_test.moc"
