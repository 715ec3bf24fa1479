/*
 * Fetches the printing windows from a separately loaded module at first use and passes each
 * request on to them. Once loaded they are kept in windows_; after a failure it stays empty, so
 * the next request tries again.
 */
#include "print/print_module.h"

#include "platform/module_loader.h"
#include "platform/prompter.h"

namespace kr471 {

PrintModule::PrintModule(Loader load) : load_(std::move(load)) {}
PrintModule::~PrintModule() = default;

std::unique_ptr<PrintWindows> PrintModule::FromModule(QString* error) {
    const QString name = QStringLiteral("kr471_printing");
    // The cast is unchecked: the module must export this name with exactly this signature.
    const auto version =
        reinterpret_cast<int (*)()>(ModuleSymbol(name, "kr471_printing_version", error));
    if (!version)
        return nullptr;
    // Compared before any window is made, since calls through PrintWindows need both sides to
    // agree on its layout.
    if (version() != PrintWindowsVersion) {
        *error = QStringLiteral("the printing module is of another version of this program");
        return nullptr;
    }
    const auto make =
        reinterpret_cast<PrintWindows* (*)()>(ModuleSymbol(name, "kr471_printing_new", error));
    return make ? std::unique_ptr<PrintWindows>(make()) : nullptr;
}

void PrintModule::ShowPrintSetting(const PrintContext& context, PrintKind kind, int programIndex,
                                   QWidget* parent) {
    // The loader runs only while there are no windows, and its error text goes to the user as the
    // message's detail.
    if (!windows_) {
        QString error;
        windows_ = load_(&error);
        if (!windows_) {
            context.prompter.MessageWithDetail(
                QStringLiteral("Print Setting cannot be opened."),
                QStringLiteral("The printing module cannot be loaded: ") + error,
                PromptIcon::Critical);
            return;
        }
    }
    windows_->ShowPrintSetting(context, kind, programIndex, parent);
}

} // namespace kr471
