#pragma once

namespace bs {

class Registry;

// Canvas, RectElement, Image, Text, Button, Slider.
void RegisterUiComponents(Registry& registry);

}  // namespace bs
