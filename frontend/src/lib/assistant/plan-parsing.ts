// A finished Oskel reply read for a tool call: a fenced JSON object (with or without "json"),
// or a reply that is a bare JSON object. Without one, a prompt that asks for a task still gets
// a task plan. Text that is not JSON stays text.
export interface ProposedPlan {
  tool: string;
  params: Record<string, unknown>;
}

export interface ParsedReply {
  text: string;
  plan: ProposedPlan | null;
}

export const PLAN_PREPARED = 'I have prepared an execution plan based on your request.';
export const EMPTY_REPLY = "I've reviewed your request with your local workspace context.";

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

function planOf(json: string): ProposedPlan | null {
  let parsed: unknown;
  try {
    parsed = JSON.parse(json);
  } catch {
    return null;
  }
  if (!isObject(parsed) || typeof parsed.tool !== 'string' || !parsed.tool) return null;
  const params = isObject(parsed.parameters) ? parsed.parameters : isObject(parsed.params) ? parsed.params : {};
  return { tool: parsed.tool, params };
}

// The first fenced block whose content is one brace-delimited object.
const FENCED_OBJECT = /```(?:json)?\s*(\{[\s\S]*?\})\s*```/;

export function parseReply(reply: string): ParsedReply {
  const fenced = FENCED_OBJECT.exec(reply);
  if (fenced) {
    const plan = planOf(fenced[1]);
    if (plan) {
      const rest = (reply.slice(0, fenced.index) + reply.slice(fenced.index + fenced[0].length)).trim();
      return { text: rest || PLAN_PREPARED, plan };
    }
  }
  const trimmed = reply.trim();
  if (trimmed.startsWith('{') && trimmed.endsWith('}')) {
    const plan = planOf(trimmed);
    if (plan) return { text: PLAN_PREPARED, plan };
  }
  return { text: reply, plan: null };
}

const ASKS_FOR_TASK = ['create task', 'add task', 'new task'];

/** The task plan a prompt that asks for one gets when the reply carried no plan; else null. */
export function fallbackTaskPlan(prompt: string, scope: { label: string; nodeId: string | null }): ParsedReply | null {
  const lower = prompt.toLowerCase();
  if (!ASKS_FOR_TASK.some((words) => lower.includes(words))) return null;
  const named = /(?:for|to|named|called)\s+([a-zA-Z0-9_\-\s]+)/i.exec(prompt)?.[1]?.trim();
  const title = named || 'Review Deliverables';
  const priority = lower.includes('urgent') ? 'urgent' : lower.includes('high') ? 'high' : 'medium';
  return {
    text: `I have prepared a new task "${title}" within scope "${scope.label}".`,
    plan: { tool: 'create_task', params: { title, priority, nodeId: scope.nodeId } },
  };
}
