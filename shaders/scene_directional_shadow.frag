#version 450
// Opaque shadow casters write depth only.
void main() {}
