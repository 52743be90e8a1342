// The sources the importer reads, in the order the wizard offers them; the id is what the
// native importer is told.
export type ImportPlatformId = 'obsidian' | 'notion' | 'logseq' | 'bear_joplin' | 'markdown';

export interface ImportPlatform {
  id: ImportPlatformId;
  name: string;
  badge: string;
  expected: string;
  instructions: string[];
}

export const IMPORT_PLATFORMS: readonly ImportPlatform[] = [
  {
    id: 'obsidian',
    name: 'Obsidian',
    badge: 'Vault Folder',
    expected: 'Folder with .md and asset files',
    instructions: [
      '1. Open Obsidian on your computer.',
      '2. In the bottom-left corner, click the vault switcher icon (Open another vault).',
      '3. Click the three dots (...) next to your vault name and select "Show in system explorer" (or locate your vault folder in File Explorer / Finder).',
      '4. In the next step of this wizard, select that vault folder. Internal [[wikilinks]], tags, and local attachments will be preserved.',
    ],
  },
  {
    id: 'notion',
    name: 'Notion',
    badge: '.zip Archive',
    expected: '.zip Archive exported from Notion',
    instructions: [
      '1. In Notion, open Settings & members from the left sidebar.',
      '2. Under Workspace, select Settings → "Export all workspace content".',
      '3. Choose "Markdown & CSV" as the export format, set Include content to "Everything", and click Export.',
      '4. Download the generated .zip file from Notion and upload it in the next step.',
    ],
  },
  {
    id: 'logseq',
    name: 'Logseq',
    badge: 'Outliner Directory',
    expected: 'Logseq graph directory',
    instructions: [
      '1. In Logseq, click your graph name in the top-left menu to check its local directory path.',
      '2. Locate that graph folder on disk (containing pages/, journals/, and assets/ subfolders).',
      '3. In the next step, select this folder. Outliner blocks and properties will be converted into clean frontmatter.',
    ],
  },
  {
    id: 'bear_joplin',
    name: 'Bear / Joplin',
    badge: '.zip or .jex Archive',
    expected: '.zip, .jex, or .tar export archives',
    instructions: [
      '• Bear: Open Bear → select your notes or click File → Export Notes... → choose Markdown format or Bear Archive (.zip).',
      '• Joplin: Open Joplin → File → Export all → choose "JEX - Joplin Export File" (.jex) or "MD - Markdown + Front Matter".',
      'In the next step, select the exported archive or file.',
    ],
  },
  {
    id: 'markdown',
    name: 'Plain Markdown / Text',
    badge: 'Folder or .zip',
    expected: 'Directory or .zip archive with markdown or text files',
    instructions: [
      '1. Gather your Markdown (.md, .markdown) or plain text (.txt) files into a folder or a .zip archive on your computer.',
      '2. In the next step, select that folder or .zip file. Folder structures will be preserved and headings extracted as titles.',
    ],
  },
];

export function platformById(id: ImportPlatformId): ImportPlatform {
  return IMPORT_PLATFORMS.find((platform) => platform.id === id) ?? IMPORT_PLATFORMS[0];
}
