/*
 * Registers Camera and Button under the string names the registry will know them by, giving member
 * pointers for the fields offered and for Button's Click; changing a string breaks whatever refers
 * to it by that name.
 */
#include "engine/register_engine.h"

#include "engine/button.h"
#include "engine/camera.h"
#include "engine/reflect.h"

namespace engine {

void RegisterEngineTypes(Registry& r) {
    RegisterComponent<Camera>(r, "Camera")
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("depth", &Camera::depth);
    RegisterComponent<Button>(r, "Button")
        .Field("interactable", &Button::interactable)
        .Field("onClick", &Button::onClick)
        .Method("Click", &Button::Click);
}

}  // namespace engine
