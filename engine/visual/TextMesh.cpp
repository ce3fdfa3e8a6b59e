/*
 * Registers the world text and its look by name; the string and flags are stored as given.
 */
#include "engine/visual/TextMesh.h"

namespace eng {

void TextMesh::reflect(TypeBuilder<TextMesh>& t)
{
    t.field("text", &TextMesh::text)
        .field("color", &TextMesh::color)
        .field("characterSize", &TextMesh::characterSize)
        .field("bold", &TextMesh::bold)
        .field("faceCamera", &TextMesh::faceCamera);
}

} // namespace eng
