// The native importer's records as the wizard keeps them; its answers come as loose JSON, so
// each is read field by field, a missing count as 0.
export interface ScanSummary {
  total_documents: number;
  total_attachments: number;
  detected_folders: string[];
}

export interface ImportProgress {
  current_index: number;
  total_items: number;
  current_file: string;
  percentage: number;
}

export interface ImportResult {
  total_documents: number;
  total_attachments: number;
  warnings: string[];
  success: boolean;
}

const count = (value: unknown): number => (typeof value === 'number' && Number.isFinite(value) ? value : 0);
const texts = (value: unknown): string[] => (Array.isArray(value) ? value.map(String) : []);

export function readScanSummary(raw: Record<string, unknown>): ScanSummary {
  return {
    total_documents: count(raw.total_documents),
    total_attachments: count(raw.total_attachments),
    detected_folders: texts(raw.detected_folders),
  };
}

export function readImportResult(raw: Record<string, unknown>): ImportResult {
  return {
    total_documents: count(raw.total_documents),
    total_attachments: count(raw.total_attachments),
    warnings: texts(raw.warnings),
    success: raw.success === true,
  };
}

export const IDLE_PROGRESS: ImportProgress = { current_index: 0, total_items: 0, current_file: '', percentage: 0 };

/** The progress shown before the native side's first report. */
export function startingProgress(summary: ScanSummary | null): ImportProgress {
  return {
    current_index: 0,
    total_items: summary?.total_documents || 1,
    current_file: 'Preparing database transaction...',
    percentage: 0,
  };
}

/** The bar's width: the percentage held between 0 and 100. */
export const barWidth = (percentage: number): number => Math.min(100, Math.max(0, count(percentage)));
