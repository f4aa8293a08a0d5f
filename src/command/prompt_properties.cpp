// The idle-prompt properties.
#include "automation/body.h"

namespace tav {

std::u16string Body::get_DefaultPrompt() { return state().DefaultPrompt; }

void Body::put_DefaultPrompt(const std::u16string& value) { state().DefaultPrompt = value; }

// From 2004 on the result is fixed, whatever put_DefaultPrompt stored; below that, the stored
// prompt is returned.
std::u16string Body::get_DefaultPromptReal() {
    return state().AcadVersion >= 2004 ? std::u16string(u"コマンド: ") : state().DefaultPrompt;
}

}  // namespace tav
