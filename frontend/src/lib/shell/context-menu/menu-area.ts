// Which part of the window a right-click landed in: it decides the application menu's entries
// and the title in its header.
import type { ViewKind } from '../view-kind';

export type MenuArea = 'input' | 'sidebar-left' | 'sidebar-right' | 'tabs-header' | 'page-editor' | 'tracker' | 'home' | 'general';

export type TextField = HTMLInputElement | HTMLTextAreaElement;

const TITLES: Record<MenuArea, string> = {
  input: 'Text Input',
  'sidebar-left': 'Navigation',
  'sidebar-right': 'Tools',
  'tabs-header': 'Tabs',
  'page-editor': 'Page Editor',
  tracker: 'Tracker',
  home: 'Home',
  general: 'Kestry',
};

// the input types that hold editable text with a caret
const TEXT_INPUTS = new Set(['text', 'search', 'url', 'tel', 'email', 'password']);

export function isTextField(element: Element | null): element is TextField {
  if (element instanceof HTMLTextAreaElement) return true;
  return element instanceof HTMLInputElement && TEXT_INPUTS.has(element.type);
}

/** The area of `target`; where no marked area holds it, the primary pane's view decides. */
export function areaOf(target: Element | null, primaryView: ViewKind): MenuArea {
  if (!target) return 'general';
  if (isTextField(target)) return 'input';
  const tools = target.closest('aside[data-sidebar="tools"]');
  if (target.closest('[data-sidebar="left"]') || (target.closest('aside') && !tools)) return 'sidebar-left';
  if (tools) return 'sidebar-right';
  if (target.closest('[data-context="tabs-header"]')) return 'tabs-header';
  if (target.closest('[data-kestry-context="page-editor"], .ProseMirror, [contenteditable="true"]')) return 'page-editor';
  if (target.closest('[data-kestry-context="tracker"]')) return 'tracker';
  if (target.closest('[data-kestry-context="home"]')) return 'home';
  if (primaryView === 'home' || primaryView === 'blank') return 'home';
  return primaryView === 'tracker' ? 'tracker' : 'page-editor';
}

export function areaTitle(area: MenuArea, hasSelection: boolean): string {
  return area === 'page-editor' && hasSelection ? 'Selection' : TITLES[area];
}
