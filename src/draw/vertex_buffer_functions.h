// The vertex-buffer built-ins (vertex_create_buffer ... vertex_update_buffer_from_vertex) with their
// argument counts and texts, registered at the 3-D group's place in their order. vertex_freeze,
// vertex_submit, vertex_submit_ext and the writers come in a checked and a release-mode form.
#pragma once

void VertexBufferFunctions_Register();
