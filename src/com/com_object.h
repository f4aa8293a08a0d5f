// The COM object behind Tavolin.Body, and the module's shared counters.
#pragma once

#include <windows.h>
#include <oleauto.h>

namespace tav::com {

// Identifiers of the type library, the class, and the interface with its earlier versions.
extern const GUID kLibId;
extern const CLSID kClsidBody;
extern const IID kIidBody;
extern const IID kEarlierIidsBody[8];

extern HINSTANCE module_instance;
extern LONG module_locks;  // live objects plus server locks

// The type information of _Body, loaded from this module's own type library.
HRESULT body_type_info(ITypeInfo** out);

// Creates a Body object and queries it for riid.
HRESULT create_body(REFIID riid, void** out);

}  // namespace tav::com
