/*
 * Creates the automation objects that scripts reach by extension name and attaches them to a
 * ScriptControl. The extension table fixes the order, and attachAutomationObjects walks it twice:
 * first creating every object, then attaching each under its name, so a failure leaves the control
 * and `objects` untouched.
 */
#include "basic/AutomationExtensions.h"

#include "basic/ScriptControl.h"

#include <array>

namespace basic {

std::span<const AutomationExtension> automationExtensions() {
    // A static constexpr table, so the span handed out stays valid for the whole run.
    static constexpr std::array extensions = {
        AutomationExtension{"CurrentTask.", "{1136E492-2285-11D2-B65D-00A0C9B805AB}",
                            "CurrentTask"},
        AutomationExtension{"Zentrik.", "{B7653712-257D-11D2-B65E-00A0C9B805AB}", "Zentrik"},
        AutomationExtension{"Action.", "{9AE72AE1-4383-11D2-BA1D-00A0C9B805AB}", "Action"},
    };
    return extensions;
}

bool attachAutomationObjects(ScriptControl& control, zk::om::ObjectCreator* creator,
                             AutomationObjects& objects, std::string& error) {
    if (!creator) {
        error = "no object creator";
        return false;
    }
    // All three are made before any is attached: a host gets all of them or none.
    AutomationObjects made;
    zk::om::Ref<zk::om::IDispatch>* parts[] = {&made.task, &made.system, &made.action};
    const auto extensions = automationExtensions();
    for (size_t i = 0; i < extensions.size(); ++i) {
        // A call that reports success but yields a null reference also fails; the creator's own
        // message is kept, and only an empty one is replaced by one naming the extension.
        if (!zk::om::succeeded(creator->create(extensions[i].classId, *parts[i], error)) ||
            !*parts[i]) {
            if (error.empty())
                error = std::string(extensions[i].name) + " could not be created";
            return false;
        }
    }
    for (size_t i = 0; i < extensions.size(); ++i)
        control.AddExtension(extensions[i].name, *parts[i]);
    // `objects` holds the references for the caller, and is written only after every attach.
    objects = std::move(made);
    return true;
}

} // namespace basic
