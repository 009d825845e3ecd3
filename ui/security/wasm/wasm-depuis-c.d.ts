// A C file imported with `?wasm` (or `?wasm-simd`) is compiled to WebAssembly by the build and given as base64.
declare module '*.c?wasm' {
  const moduleBase64: string;
  export default moduleBase64;
}

declare module '*.c?wasm-simd' {
  const moduleBase64: string;
  export default moduleBase64;
}
