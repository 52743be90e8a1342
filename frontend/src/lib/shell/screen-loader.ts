// How the main frame loads a hosted screen or dialog: on first use, as a module of its own.
import type { Component } from 'svelte';

// Screens take props of their own (or none); the host passes what the frame gives it.
// eslint-disable-next-line @typescript-eslint/no-explicit-any
export type ScreenLoader = () => Promise<{ default: Component<any> }>;
