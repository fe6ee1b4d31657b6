#!/bin/sh
# The embedded fragment program compiles as desktop GLSL without a version
# line and as GLSL ES (where the compiler defines GL_ES).
set -eu
source_tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$source_tool" > "$dir/ombrix.frag"
grep -q '^[[:space:]]*#version' "$dir/ombrix.frag" && { echo "the text carries a version line"; exit 1; }
glslangValidator -d -S frag "$dir/ombrix.frag"
glslangValidator -S frag "$dir/ombrix.frag"
