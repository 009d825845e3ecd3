// How each module's list was left (search, filter, sort, scroll), for the life of the page.

export interface VueModule {
  recherche: string;
  filtreStatut: string;
  triColonne: string;
  triSens: 'asc' | 'desc';
  scrollY: number;
}

export class MemoireVues {
  private readonly vues = new Map<string, VueModule>();

  lire(moduleId: string): VueModule | undefined {
    const v = this.vues.get(moduleId);
    return v ? { ...v } : undefined;
  }

  ecrire(moduleId: string, vue: VueModule): void {
    this.vues.set(moduleId, { ...vue });
  }

  modifier(moduleId: string, modification: Partial<VueModule>, defaut: VueModule): void {
    this.vues.set(moduleId, { ...(this.vues.get(moduleId) ?? defaut), ...modification });
  }
}
