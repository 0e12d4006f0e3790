/*
 * Builds the main window with every program window registered, then checks each entry of the
 * utilities menu, nested submenus included. Every leaf entry must be enabled and must open the
 * window it names over the backdrop. openFromMenu installs its whenShown callback before it
 * triggers the action, so the callback sees the window, records its class and closes it.
 */
#include <QMenu>

#include "UtilitiesUiSupport.h"
#include "widgets/BackdropHost.h"
#include "app/ui/MainWindow.h"
#include "utilities/ui/SupplierReferenceWindow.h"
#include "utilities/ui/RegisterRepairWindow.h"
#include "utilities/ui/CollectorPathWindow.h"
#include "utilities/ui/BankAccountReferenceWindow.h"
#include "app/ui/RegisteredWindows.h"

namespace {

// Searches the menu depth first, looking into submenus, and returns the first action whose text
// matches exactly. It returns nullptr when no action matches.
QAction *entry(QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions()) {
        if (a->text() == text)
            return a;
        if (a->menu())
            if (QAction *inner = entry(a->menu(), text))
                return inner;
    }
    return nullptr;
}

// Opens an entry of the utilities menu and records the window that shows
// over the backdrop, then closes it as the user would.
template <typename Window>
QString openFromMenu(MainWindow &main, const QString &text)
{
    QString shown;
    whenShown<Window>([&shown](Window *w) {
        // The class name comes from the meta-object, so it is the concrete window's class, not its
        // declared base type.
        shown = QString::fromLatin1(w->metaObject()->className());
        // The marker makes a window opened without a backdrop in slot 1 fail the comparison, with
        // a readable difference.
        if (backdropInSlot(1) == nullptr)
            shown += " without backdrop";
        w->close();
    });
    QAction *action = entry(main.utilitariosMenu(), text);
    EXPECT_NE(action, nullptr) << text.toStdString();
    // A missing entry has already failed the EXPECT above. The action is not triggered, and the
    // empty name is returned.
    if (action)
        action->trigger();
    return shown;
}

} // namespace

TEST(MaintenanceMenu, EveryUtilitiesEntryIsEnabledAndOpensItsWindowOverTheBackdrop)
{
    ExportHost db({ClientRow});
    ASSERT_TRUE(db.opened);
    WindowRegistry registry;
    registerProgramWindows(registry);
    MainWindow main(*db.dm, db.dialogs, registry,
                             LaunchContract::parse({"x", QLatin1String(LaunchContract::kLaunchMarker), "maria"}));
    main.show();
    QApplication::processEvents();

    QStringList disabled;
    // std::function lets the lambda call itself for submenus. Separators are skipped, because only
    // real entries must be enabled.
    std::function<void(QMenu *)> walk = [&](QMenu *menu) {
        for (QAction *a : menu->actions()) {
            if (a->menu())
                walk(a->menu());
            else if (!a->isSeparator() && !a->isEnabled())
                disabled << a->text();
        }
    };
    walk(main.utilitariosMenu());
    EXPECT_TRUE(disabled.isEmpty()) << disabled.join(", ").toStdString();

    EXPECT_EQ(openFromMenu<SupplierReferenceWindow>(main, "Acertar Referência de Envio do Fornecedor"),
              "SupplierReferenceWindow");
    EXPECT_EQ(openFromMenu<BankAccountReferenceWindow>(main, "Acertar Referência de Envio das Contas Correntes"),
              "BankAccountReferenceWindow");
    EXPECT_EQ(openFromMenu<RegisterRepairWindow>(main, "Acertar Referência de Envio, (Unidade, Programa e Ação)"),
              "RegisterRepairWindow");
    EXPECT_EQ(openFromMenu<CollectorPathWindow>(main, "Caminho do Coletor do SAGRES"), "CollectorPathWindow");
    // Each window was destroyed when it closed.
    EXPECT_TRUE(main.findChildren<QDialog *>().isEmpty());
}
