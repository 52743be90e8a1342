// What the assistant panels send to `ai_debug_log`, which lands in the program's journal:
// sizes, counts, tool names and ids, never prompts, page text or plan parameters.
import type { ProposedPlan } from './plan-parsing';

export function promptLogData(prompt: string, fields: { scope: string; scopeNodeId?: string | null; activeDocument?: string | null; referencedPages: string[]; contextMode: string }) {
  return {
    promptChars: prompt.length,
    scope: fields.scope,
    scopeNodeId: fields.scopeNodeId ?? null,
    activeDocument: fields.activeDocument ?? null,
    referencedPageCount: fields.referencedPages.length,
    contextMode: fields.contextMode,
  };
}

/** A plan as the journal sees it: the tool and the names of its parameters. */
export function planLogData(plan: ProposedPlan) {
  return { tool: plan.tool, parameterKeys: Object.keys(plan.params) };
}

export const errorLogData = (error: string) => ({ errorChars: error.length });
