// Field height and label gap with their live preview, then the maintenance entry points:
// updates, encrypted backup, sample records.
import { useRef, useState } from 'preact/hooks';
import { Icone } from '../../widgets/Icone';
import { appliquerReglagesFormulaire, lireReglagesFormulaire, reglagesParDefaut, type ReglagesFormulaire } from '../shell/formAffichage';
import type { OperationsShell } from '../shell/contrat';
import { Pastille } from '../shell/Tiroirs';

interface Props {
  shell: OperationsShell;
  telephone: boolean;
  compteId: string;
  rappelMiseAJour: boolean;
  exemplesEnCours: boolean;
  surExporter(): void;
  surRestaurer(fichier: File): void;
  surGenererExemples(): void;
  surEffacerExemples(): void;
}

export function SectionAffichage(p: Props) {
  const [reglages, setReglages] = useState<ReglagesFormulaire>(() => lireReglagesFormulaire(p.telephone, p.compteId));
  const selecteur = useRef<HTMLInputElement>(null);
  const unite = p.telephone ? 'dp' : 'px';
  const appliquer = (r: Pick<ReglagesFormulaire, 'hauteurChampPx' | 'espacementLibellePx'>) =>
    setReglages(appliquerReglagesFormulaire(r, p.telephone, p.compteId));
  const curseur = (cle: 'hauteurChampPx' | 'espacementLibellePx', libelle: string, min: number, max: number) => (
    <div class="mavelo-param-curseur">
      <label for={`mavelo-param-${cle}`}>{`${libelle} (${reglages[cle]} ${unite})`}</label>
      <input
        id={`mavelo-param-${cle}`}
        type="range"
        min={min}
        max={max}
        step={1}
        value={reglages[cle]}
        onInput={(e) => appliquer({ ...reglages, [cle]: Number(e.currentTarget.value) })}
      />
    </div>
  );
  return (
    <section class="mavelo-carte mavelo-param-section" aria-labelledby="mavelo-param-affichage">
      <h2 id="mavelo-param-affichage">Affichage des formulaires, sauvegardes chiffrées et mises à jour</h2>
      <div class="mavelo-param-grille">
        {curseur('hauteurChampPx', 'Hauteur', 40, 56)}
        {curseur('espacementLibellePx', 'Écart libellé', 2, 16)}
      </div>
      <div class="mavelo-param-apercu">
        <p class="mavelo-libelle">Aperçu immédiat (mémorisé pour votre compte)</p>
        <div class="mavelo-champ">
          <label for="mavelo-param-exemple">Exemple de libellé</label>
          <input
            id="mavelo-param-exemple"
            type="text"
            readOnly
            value={
              p.telephone ? 'Saisie 40 dp / 2 dp — compacte et confortable' : 'Saisie confortable 16 px — hauteur et espacement appliqués'
            }
          />
        </div>
      </div>
      <div class="mavelo-param-actions">
        <button type="button" class="mavelo-btn" onClick={() => appliquer(reglagesParDefaut(p.telephone))}>
          {p.telephone ? 'Rétablir (40 dp / 2 dp)' : 'Rétablir les valeurs par défaut'}
        </button>
      </div>
      <div class="mavelo-param-actions mavelo-param-entrees">
        {p.shell.ecranAccessible('mises_a_jour') && (
          <button type="button" class="mavelo-btn" onClick={() => p.shell.allerA('mises_a_jour')}>
            <Icone nom="rafraichir" /> Mises à jour &amp; Nouveautés {p.rappelMiseAJour && <Pastille />}
          </button>
        )}
        <button type="button" class="mavelo-btn" onClick={p.surExporter}>
          <Icone nom="cadenas" /> Exporter sauvegarde AES-256-GCM
        </button>
        <button type="button" class="mavelo-btn" onClick={() => selecteur.current?.click()}>
          <Icone nom="importer" /> Restaurer sauvegarde
        </button>
        <input
          ref={selecteur}
          type="file"
          accept="application/json,.json"
          class="mavelo-visuellement-cache"
          tabIndex={-1}
          aria-label="Fichier de sauvegarde à restaurer"
          onChange={(e) => {
            const fichier = e.currentTarget.files?.[0];
            e.currentTarget.value = '';
            if (fichier) p.surRestaurer(fichier);
          }}
        />
        <button type="button" class="mavelo-btn" disabled={p.exemplesEnCours} aria-busy={p.exemplesEnCours} onClick={p.surGenererExemples}>
          <Icone nom="ajouter" /> Générer des exemples
        </button>
        <button
          type="button"
          class="mavelo-btn mavelo-btn-danger"
          disabled={p.exemplesEnCours}
          aria-busy={p.exemplesEnCours}
          onClick={p.surEffacerExemples}
        >
          <Icone nom="corbeille" /> Effacer les exemples
        </button>
      </div>
    </section>
  );
}
