#pragma once

// The two colour families every palette token has a value for.
enum class Appearance { light, dark };
